#pragma once

#include <functional>

class QWidget;

// A language change reaches every widget as QEvent::LanguageChange; views re-read their texts
// then instead of being rebuilt, so what a person typed, scrolled or opened stays.
namespace retranslate {

// Calls `apply` now and again on every language change that reaches `widget`, for views that
// set their texts from outside (a label of a page, a menu entry). It ends with the widget.
void bind(QWidget *widget, std::function<void()> apply);

// Tells every window of the app that the language changed (once; the event reaches every
// child from its window).
void announce();

// From now on every change of the app's language is announced. Called by the root and by
// bind(); calling it again changes nothing.
void followAppLanguage();

} // namespace retranslate
