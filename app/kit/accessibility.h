#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

// How the app shows itself to assistive tools (screen readers and the like), beyond what the
// toolkit does on its own:
// - a plain top-level window is a frame named by its title;
// - a page shown inside a zoom view (a widget embedded in a graphics scene) is a child of that
//   view, not a window of its own, and the view, a container, is neither focusable nor
//   focused: the control inside that has the keyboard focus is;
// - a tool button with a menu is a menu button whose actions open its menu, and no button's
//   description repeats its name;
// - headings carry the heading role, decorative pictures (an emoji beside a title) are hidden,
//   and a container can be given a role (a page, a dialog-like panel).
namespace accessibility {

// Installs the interfaces above for the whole process, and the focus ring (focus_ring.h).
// Call it before the widgets are created: the toolkit keeps the interface it made first for
// each widget. Safe to call again.
void install();

// The label is a heading; its name leaves out decorative emoji (they stay on screen).
void markHeading(QLabel *label);

// The view is decoration (an emoji or a picture beside a text that says it all): assistive
// tools skip it.
void markDecorative(QWidget *widget);

// A container (a plain widget or frame) is shown with `role`, for example a page as a pane
// or a panel over the window as a dialog. Its name is its accessible name.
void setRole(QWidget *container, QAccessible::Role role);

// `text` without pictographic emoji and the joiners and variation selectors around them,
// trimmed: "🌐 General" gives "General". Letters, digits, "₹" and "°" stay.
QString withoutEmoji(const QString &text);

} // namespace accessibility
