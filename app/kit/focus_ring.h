#pragma once

class QWidget;

// The ring around the control that has the keyboard focus: 2 pixels in the accent, as a
// focused field's border, hugging the control's rounded shape. Fields show their own border
// and clickable cards their own ring; every other control gets this one, wherever the focus
// goes (inside a zoom view too, where it is magnified with the page).
namespace focusring {

// Starts following the focus for the whole application (once; later calls do nothing).
void install();

// The control the ring is around now, or null.
QWidget *ringedWidget();

} // namespace focusring
