#pragma once

#include <functional>

class QWidget;

// Press and hold as a way to act on a view, with keyboard ways to the same: while the view has
// the focus, Enter, Space and the context-menu key (or Shift+F10) act as a long press does, and
// so does a right click. The view becomes a Tab stop; give it an accessible name.
namespace longpress {

// Calls `held` when `view` is pressed and held for the platform's press-and-hold time (the
// style hint mousePressAndHoldInterval) without moving away, or asked from the keyboard.
void attach(QWidget *view, std::function<void()> held);

} // namespace longpress
