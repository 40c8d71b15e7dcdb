#pragma once

#include <QList>
#include <Qt>

class QWidget;

// Tab order across zoom views. A page shown inside a graphics view is a window of its own to
// the toolkit, with its own focus chain, so the toolkit's Tab stops at the view's edge. These
// functions see a view that holds embedded widgets as the controls inside it.
namespace tabchain {

// The Tab stops of `root` and its descendants in Tab order: shown, enabled widgets that take
// the focus by Tab. A graphics view that holds embedded widgets stands for their stops.
QList<QWidget *> stops(QWidget *root);

// The widget that has the keyboard focus, looking through graphics views to the embedded
// widget that has it; null when the app has none.
QWidget *focused();

// Gives `stop` the keyboard focus as Tab does: through the views that show it, scrolling the
// scroll areas around it (and a magnified view) so it is in sight.
void focusStop(QWidget *stop, Qt::FocusReason reason);

// Moves the focus from the focused stop to the next (or previous) one of `stops`, wrapping
// round at the ends; from outside them to the first (or last). False when there is none.
bool cycle(const QList<QWidget *> &stops, bool next);

} // namespace tabchain
