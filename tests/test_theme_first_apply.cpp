#include "kit/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

// Its own process: the fault shows only on the first theme of a fresh application.
class TestThemeFirstApply : public QObject
{
    Q_OBJECT
private slots:
    void plainButtonsReadAsOutlinedAfterOneApply()
    {
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        QPushButton button(QStringLiteral("Plain"));
        button.show();
        const QFont outlined = hudFont(HudText::OutlinedButton);
        QCOMPARE(button.font().weight(), outlined.weight());
        QCOMPARE(button.font().letterSpacing(), outlined.letterSpacing());
    }
};

QTEST_MAIN(TestThemeFirstApply)
#include "test_theme_first_apply.moc"
