#pragma once

#include "kit/notice_host.h"
#include "kit/theme.h"

#include <QByteArray>
#include <QLabel>
#include <QString>
#include <QTest>
#include <QWidget>

// What the tests of the pages share: readable JSON fixtures, named views and the shown notice.
namespace page_test {

// JSON written with single quotes, so the fixtures stay readable: every ' becomes ".
inline QByteArray q(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

// The view below `parent` with that object name; null, with a warning naming it, when there is
// none (so a failing check says which view was missing).
template <typename T>
T *child(const QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found) {
        qWarning("no child named %s", qPrintable(name));
    }
    return found;
}

// The text of the notice shown over the window of `from`; empty when none is shown.
inline QString noticeText(QWidget *from)
{
    NoticeBar *bar = NoticeHost::of(from)->current();
    return bar ? bar->textView()->text() : QString();
}

} // namespace page_test

// Begins a test that makes the README's pictures: skipped unless NUVORA_SCREENSHOT_DIR names
// their folder, which becomes `dir`; the pictures show the app's dark look.
#define PAGE_TEST_SCREENSHOTS_INTO(dir)                                                            \
    const QString dir = qEnvironmentVariable("NUVORA_SCREENSHOT_DIR");                             \
    if (dir.isEmpty()) {                                                                           \
        QSKIP("NUVORA_SCREENSHOT_DIR is not set");                                                 \
    }                                                                                              \
    applyHudTheme(buildHudTheme(HudBrightness::Dark))
