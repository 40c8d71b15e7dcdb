/*
 * Checks the HUD theme from generated style sheet to painted pixels. The sheet is checked for
 * tokens left unresolved and for border rules with their alpha, the palette for how its light
 * accent and blended colours are derived, HudButton for the fill of each kind and for widths that
 * follow its icon, a focused QLineEdit for an accent border, the icon table against its embedded
 * font, Indic text for font warnings while drawn, and button text for ampersand escaping.
 * initTestCase applies the dark theme to the whole application once, so every widget test below
 * draws under it. Pixel checks read grabbed images and compare with near, which allows a few units
 * per channel for antialiasing and blending.
 */
#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

namespace {
// The colour at the middle of a widget as drawn.
QColor centreOf(QWidget *widget)
{
    // The sampled pixel is at half the width and 4 px above the bottom edge; for the 160×44 button
    // below that is (80, 40).
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() - 4);
}

// Each of red, green and blue must be within tolerance and alpha is ignored; with the default 6,
// (100,100,100) and (106,94,100) count as near.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private slots:
    // Applied once for the whole run, so tests that grab widgets or call hud::palette() without an
    // argument see the same theme.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }

    void stylesheetResolvesEveryToken_data()
    {
        QTest::addColumn<HudBrightness>("brightness");
        QTest::newRow("dark") << HudBrightness::Dark;
        QTest::newRow("light") << HudBrightness::Light;
    }
    void stylesheetResolvesEveryToken()
    {
        QFETCH(HudBrightness, brightness);
        // Both brightness rows must pass, since each builds its own sheet from its own palette.
        const QString sheet = buildHudTheme(brightness).styleSheet;
        // A token the generator did not know stays as "{name}" and silently breaks the rule.
        QVERIFY2(!sheet.contains(QRegularExpression(QStringLiteral(R"(\{\w+(\*[\w.]+)?\})"))),
                 qPrintable(sheet));
        // Equal counts of '{' and '}' catch a rule block left open; they do not prove the blocks
        // nest in order.
        QCOMPARE(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));
    }

    void componentAlphasReachTheSheet_data()
    {
        QTest::addColumn<HudBrightness>("brightness");
        QTest::addColumn<QString>("rule");
        // Alpha is written as QColor's 0–255 integer after setAlphaF, so the expected text must
        // match the sheet character for character.
        const auto rgba = [](QColor c, qreal a) {
            c.setAlphaF(float(a));
            return QStringLiteral("rgba(%1, %2, %3, %4)")
                .arg(c.red())
                .arg(c.green())
                .arg(c.blue())
                .arg(c.alpha());
        };
        const HudPalette &dark = hud::palette(HudBrightness::Dark);
        const HudPalette &light = hud::palette(HudBrightness::Light);
        // The card border uses a different alpha for each brightness, so both are listed.
        QTest::newRow("dark card border")
            << HudBrightness::Dark << QStringLiteral("border: 1px solid ") + rgba(dark.accent, 0.3);
        QTest::newRow("light card border")
            << HudBrightness::Light
            << QStringLiteral("border: 1px solid ") + rgba(light.accent, 0.22);
        QTest::newRow("title bar line")
            << HudBrightness::Dark
            << QStringLiteral("border-bottom: 1px solid ") + rgba(dark.accent, 0.35);
        QTest::newRow("notice border")
            << HudBrightness::Dark << QStringLiteral("border: 1px solid ") + rgba(dark.accent, 0.5);
    }
    void componentAlphasReachTheSheet()
    {
        QFETCH(HudBrightness, brightness);
        QFETCH(QString, rule);
        QVERIFY2(buildHudTheme(brightness).styleSheet.contains(rule), qPrintable(rule));
    }

    void lightAccentIsMixedTowardsBlack()
    {
        // Each channel of the dark accent is scaled by 0.55; for red, 0x22 = 34 gives 18.7,
        // rounded to 19, and the tolerance of 1 absorbs rounding on the other side.
        const QColor accent = hud::palette(HudBrightness::Light).accent;
        // 0x22D3EE at 55 %.
        QVERIFY(
            near(accent, QColor(qRound(0x22 * 0.55), qRound(0xD3 * 0.55), qRound(0xEE * 0.55)), 1));
    }

    void overBlendsOntoTheSurface()
    {
        const QColor surface = hud::palette(HudBrightness::Dark).surface;
        // over composites a 10 % neon on the surface and yields an opaque colour; for red, 14 ×
        // 0.9 + 34 × 0.1 = 16.
        const QColor blended = hud::over(hud::alpha(hud::neon(), 0.10), surface);
        QCOMPARE(blended.alpha(), 255);
        QVERIFY(near(blended,
                     QColor(qRound(0x0E * 0.9 + 0x22 * 0.1), qRound(0x14 * 0.9 + 0xD3 * 0.1),
                            qRound(0x24 * 0.9 + 0xEE * 0.1)),
                     1));
    }

    void buttonKindsPaintTheirFills_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("fill");
        // The kind is kept as an int so the data column needs no registered type for
        // hud::ButtonKind; the test casts it back.
        const HudPalette &p = hud::palette(HudBrightness::Dark);
        QTest::newRow("filled") << int(hud::ButtonKind::Filled) << p.accent;
        QTest::newRow("chip") << int(hud::ButtonKind::Chip) << p.chip;
    }
    void buttonKindsPaintTheirFills()
    {
        QFETCH(int, kind);
        QFETCH(QColor, fill);
        QWidget window;
        // The window background is set so that pixels the button leaves unfilled read as the theme
        // background, not a default grey.
        window.setPalette(QPalette(hud::palette().background));
        HudButton button(QStringLiteral("Save"), hud::ButtonKind(kind), {}, &window);
        button.resize(160, 44);
        window.resize(200, 60);
        window.show();
        // Sampling waits until the window is exposed, so the button has been polished with the
        // theme and laid out at its size.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(near(centreOf(&button), fill),
                 qPrintable(centreOf(&button).name() + QStringLiteral(" vs ") + fill.name()));
    }

    // The glyph's room comes from a style property: set before the button's first polish it
    // applies when the button is polished in its window, set later it applies at once.
    void buttonPropertiesApplyBeforeAndAfterTheFirstPolish()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // reference has the icon and a parent from the start; early has the icon but no parent
        // until the layout adopts it; late has a parent but gets its icon only after being shown.
        auto *reference = new HudButton(QStringLiteral("Save"), hud::ButtonKind::Filled,
                                        QStringLiteral("link"), &window);
        auto *early =
            new HudButton(QStringLiteral("Save"), hud::ButtonKind::Filled, QStringLiteral("link"));
        auto *late = new HudButton(QStringLiteral("Save"), hud::ButtonKind::Filled, {}, &window);
        column->addWidget(reference);
        column->addWidget(early);
        column->addWidget(late);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Without an icon no glyph room is reserved, so late starts narrower.
        QVERIFY(late->sizeHint().width() < reference->sizeHint().width());
        QCOMPARE(early->sizeHint(), reference->sizeHint());
        late->setIconName(QStringLiteral("link"));
        // After setIconName the already polished button must widen to exactly the reference size.
        QCOMPARE(late->sizeHint(), reference->sizeHint());
    }

    void focusedFieldShowsTheAccentBorder()
    {
        QWidget window;
        // first exists so that focus goes to it when the window activates, leaving field unfocused
        // for the first grab.
        auto *first = new QLineEdit(&window);
        auto *field = new QLineEdit(&window);
        first->setGeometry(0, 0, 200, 44);
        field->setGeometry(0, 60, 200, 44);
        window.resize(220, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QImage before = field->grab().toImage();
        // Row 0 at x = 100 is on the field's top border; tolerance 20 separates the accent from
        // the unfocused border.
        QVERIFY(!near(before.pixelColor(100, 0), hud::palette().accent, 20));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        const QImage after = field->grab().toImage();
        QVERIFY(near(after.pixelColor(100, 0), hud::palette().accent, 20));
    }

    void everyIconIsInTheEmbeddedFont()
    {
        // Metrics are for the icon font at 24 px; every name must map to one character that the
        // font has, and an unknown name to an empty string.
        const QFontMetrics metrics(icons::font(24));
        QVERIFY(!icons::names().isEmpty());
        for (const QString &name : icons::names()) {
            const QString glyph = icons::glyph(name);
            QCOMPARE(glyph.size(), 1);
            QVERIFY2(metrics.inFont(glyph.at(0)), qPrintable(name));
        }
        QVERIFY(icons::glyph(QStringLiteral("no_such_icon")).isEmpty());
    }

    // Text in every Indian script of the languages, at several sizes and weights, is drawn
    // without the font machinery complaining about a face that lacks the script.
    void indianScriptsDrawWithoutFontWarnings()
    {
        // The list is static because qInstallMessageHandler takes a plain function pointer, so the
        // lambda cannot capture; clear() empties it in case the function runs again.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                      const QString &message) { warnings.append(message); });
        QLabel label(QString::fromUtf8("Hindi हिन्दी · தமிழ் · বাংলা · తెలుగు · ગુજરાતી · ಕನ್ನಡ · "
                                       "മലയാളം · ਪੰਜਾਬੀ · ଓଡ଼ିଆ · 😀"));
        // Four sizes and two weights give eight grabs, each forcing text shaping with a different
        // font.
        for (const int size : {12, 14, 18, 24}) {
            for (const bool bold : {false, true}) {
                QFont font = label.font();
                font.setPixelSize(size);
                font.setBold(bold);
                label.setFont(font);
                label.grab();
            }
        }
        // The previous handler is restored before any QVERIFY so test output is not swallowed into
        // the list.
        qInstallMessageHandler(previous);
        // Only messages mentioning OpenType fail the test; other warnings are ignored.
        QVERIFY2(warnings.filter(QStringLiteral("OpenType")).isEmpty(),
                 qPrintable(warnings.join(u'\n')));
    }

    void ampersandIsShownNotUnderlined()
    {
        // A single & would be taken as a mnemonic marker and hidden, so the displayed text has it
        // doubled while the accessible name keeps the label as given.
        HudButton button(QStringLiteral("Save & connect all"), hud::ButtonKind::Filled);
        QCOMPARE(button.accessibleName(), QStringLiteral("Save & connect all"));
        QCOMPARE(button.text(), QStringLiteral("Save && connect all"));
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
