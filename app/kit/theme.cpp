/*
 * Turns a palette and a component table into the app's look: a QPalette, a style sheet filled in
 * from a template, and one font per text role. buildHudTheme() gathers these for one brightness
 * without touching the app. applyHudTheme() installs them, setting the brightness first. The hud
 * helpers then give single widgets a text role or a button kind, and repolish() makes a changed
 * dynamic property take effect under the style sheet.
 */
#include "kit/theme.h"

#include "kit/hud_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

namespace {

// Dark keeps the table's defaults. Light sets an opaque card surface and a card border alpha of
// 0.22.
HudComponents makeComponents(HudBrightness brightness)
{
    HudComponents c;
    if (brightness == HudBrightness::Light) {
        c.cardSurfaceAlpha = 1.0;
        c.cardBorderAlpha = 0.22;
    }
    return c;
}

// Writes all four channels, alpha included, as 0–255 integers.
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The stylesheet, with {colour} or {colour*alpha} for palette roles and {name} for numbers
// of the component table. Fonts are set in code: stylesheets cannot say letter spacing.
constexpr const char *kStyleTemplate = R"qss(
QToolTip { background: {surfaceHigh}; color: {text}; border: 1px solid {accent*0.35};
    border-radius: 8px; padding: 6px 8px; }
QAbstractScrollArea { background: transparent; border: none; }
QAbstractScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: {line}; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 28px; }
QScrollBar::handle:horizontal { min-width: 28px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: {accent*0.5}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

TitleBar { background: {bars}; border: none;
    border-bottom: 1px solid {accent*titleBarBorderAlpha}; }
QFrame[hud="card"] { background: {surface*cardSurfaceAlpha};
    border: 1px solid {accent*cardBorderAlpha}; border-radius: {cardRadius}px; }
QFrame[hud="divider"] { background: {line}; border: none; min-height: 1px; max-height: 1px; }
QFrame[hud="drawer"] { background: {drawer}; border: none;
    border-right: 1px solid {line}; }
QFrame[hud="sheet"] { background: {surface}; border: 1px solid {accent*dialogBorderAlpha};
    border-bottom: none; border-top-left-radius: {sheetRadius}px;
    border-top-right-radius: {sheetRadius}px; }

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
    background: {inputFill}; color: {text}; border: 1px solid {line};
    border-radius: {fieldRadius}px; padding: {fieldPadding}px;
    selection-background-color: {accent*0.35}; selection-color: {text}; }
QTextEdit, QPlainTextEdit { padding: 6px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus,
QComboBox:focus, QComboBox:on { border: {fieldFocusWidth}px solid {accent};
    padding: {fieldPaddingFocused}px; }
QTextEdit:focus, QPlainTextEdit:focus { padding: 5px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled,
QComboBox:disabled { color: {muted}; background: {inputFill*0.5}; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;
    width: 24px; border: none; background: transparent; }
QComboBox::down-arrow { image: url(:/assets/combo_arrow.png); }
QComboBox QAbstractItemView { background: {surface}; color: {text};
    border: 1px solid {line}; outline: 0; padding: 4px;
    selection-background-color: {accent*0.18}; selection-color: {accent}; }

QPushButton { background: transparent; color: {accent};
    border: 1px solid {accent*outlinedBorderAlpha}; border-radius: {buttonRadius}px;
    padding: 10px 16px; }
QPushButton:hover { background: {accent*0.08}; border-color: {accent}; }
QPushButton:pressed { background: {accent*0.16}; }
QPushButton:focus { border-color: {accent}; }
QPushButton:disabled { color: {muted*0.6}; border-color: {line}; }
QPushButton[hud="filled"] { background: {accent}; color: {onAccent};
    border: 1px solid {accent}; padding: {filledPadYInner}px {filledPadXInner}px; }
QPushButton[hud="filled"]:hover { background: {accentHover}; border-color: {accentHover}; }
QPushButton[hud="filled"]:pressed { background: {accentPressed}; }
QPushButton[hud="filled"]:focus { border-color: {text}; }
QPushButton[hud="filled"]:disabled { background: {accent*0.14}; color: {muted};
    border-color: transparent; }
QPushButton[hud="text"] { background: transparent; border: 1px solid transparent;
    padding: 8px 12px; }
QPushButton[hud="text"]:hover { background: {accent*0.1}; }
QPushButton[hud="text"]:focus { border-color: {accent*0.6}; }
QPushButton[hud="fab"] { background: {accent}; color: {onAccent}; border: none;
    border-radius: {fabRadius}px; padding: 16px; }
QPushButton[hud="chip"] { background: {chip}; color: {text}; border: 1px solid {line};
    border-radius: {chipRadiusCss}px; padding: 6px 14px; }
QPushButton[hud="chip"]:hover { border-color: {accent*0.6}; }
QPushButton[hud="chip"]:checked { background: {accent*0.18}; color: {accent};
    border-color: {accent*0.6}; }
QPushButton[hud="chip"]:focus { border-color: {accent}; }
QPushButton[hud="segment"] { background: transparent; color: {muted};
    border: 1px solid {accent*segmentBorderAlpha}; border-radius: 0; padding: 8px 16px; }
QPushButton[hud="segment"][segment="middle"], QPushButton[hud="segment"][segment="last"] {
    border-left: none; }
QPushButton[hud="segment"][segment="first"], QPushButton[hud="segment"][segment="only"] {
    border-top-left-radius: {chipRadiusCss}px; border-bottom-left-radius: {chipRadiusCss}px; }
QPushButton[hud="segment"][segment="last"], QPushButton[hud="segment"][segment="only"] {
    border-top-right-radius: {chipRadiusCss}px;
    border-bottom-right-radius: {chipRadiusCss}px; }
QPushButton[hud="segment"]:hover { color: {text}; background: {accent*0.06}; }
QPushButton[hud="segment"]:checked { background: {accent*segmentSelectedAlpha};
    color: {accent}; }
QPushButton[hud="segment"]:focus { color: {text}; }
QToolButton { background: transparent; color: {text}; border: 1px solid transparent;
    border-radius: 10px; padding: 6px; }
QToolButton:hover { background: {accent*0.1}; }
QToolButton:pressed, QToolButton:checked { background: {accent*0.18}; color: {accent}; }
QToolButton:focus { border-color: {accent*0.6}; }
QToolButton::menu-indicator { image: none; width: 0; }

QDialog, QMessageBox { background: {surface}; border: 1px solid {accent*dialogBorderAlpha}; }
QDialog QLabel, QMessageBox QLabel { background: transparent; }
NoticeBar { background: {notice}; color: {noticeText};
    border: 1px solid {accent*noticeBorderAlpha}; border-radius: {noticeRadius}px; }
NoticeBar QLabel { color: {noticeText}; background: transparent; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surfaceHigh};
    border-radius: 10px; }
QCalendarWidget QToolButton { color: {text}; font-weight: 700; padding: 6px 10px; }
QCalendarWidget QAbstractItemView { background: {surface};
    selection-background-color: {accent}; selection-color: {onAccent}; outline: 0;
    border: none; }
QCalendarWidget QSpinBox { padding: 2px 6px; border-radius: 8px; }

QMenu { background: {surface}; color: {text}; border: 1px solid {line};
    border-radius: {menuRadius}px; padding: 6px; }
QMenu::item { padding: 8px 28px 8px 12px; border-radius: 8px; background: transparent; }
QMenu::item:selected { background: {accent*0.14}; color: {accent}; }
QMenu::item:disabled { color: {muted}; }
QMenu::item:checked { color: {accent}; }
QMenu::separator { height: 1px; background: {line}; margin: 4px 8px; }
QMenu::indicator { width: 0; height: 0; }

QProgressBar { background: {line}; border: none; border-radius: 3px; max-height: 6px;
    min-height: 6px; color: transparent; text-align: center; }
QProgressBar::chunk { background: {accent}; border-radius: 3px; }

QTabWidget::pane { border: none; background: transparent; }
QTabBar { background: transparent; qproperty-drawBase: 0; }
QTabBar::tab { background: transparent; color: {muted}; border: none;
    border-bottom: 2px solid transparent; padding: 10px 16px; }
QTabBar::tab:hover { color: {text}; }
QTabBar::tab:selected { color: {accent}; border-bottom: 2px solid {accent}; }
QTabBar[hud="navbar"] { background: {bars}; }
QTabBar[hud="navbar"]::tab { border: none; border-radius: 14px; margin: 6px 4px;
    padding: 6px 14px; color: {muted}; }
QTabBar[hud="navbar"]::tab { font-size: {navLabelPt}pt; font-weight: 500; }
QTabBar[hud="navbar"]::tab:selected { background: {accent*navIndicatorAlpha};
    color: {accent}; font-weight: 800; }
QListView[hud="rail"] { background: {bars}; border: none; border-right: 1px solid {line};
    padding: 8px 6px; outline: 0; }
QListView[hud="rail"]::item { color: {muted}; padding: 0 10px; border-radius: 12px;
    margin: 2px 0; height: 38px; }
QListView[hud="rail"]::item:selected { background: {accent*railIndicatorAlpha};
    color: {accent}; }
QListView { outline: 0; }
QListView::item:selected { background: {accent*listSelectedAlpha}; color: {accent}; }
QListView::item:hover { background: {accent*0.05}; }
QHeaderView::section { background: {surfaceHigh}; color: {muted}; border: none;
    border-bottom: 1px solid {line}; padding: 6px 8px; }
QTableView { gridline-color: {line}; background: transparent; border: none;
    selection-background-color: {accent*listSelectedAlpha}; selection-color: {accent}; }

QPushButton[glyph="true"] { padding-left: 40px; }
QPushButton[hud="filled"][glyph="true"] { padding-left: {filledPadXGlyph}px; }
QPushButton[hud="text"][glyph="true"], QPushButton[hud="chip"][glyph="true"] {
    padding-left: 36px; }
)qss";

} // namespace

// Each table is built once on the first call and lives as long as the program, so the returned
// reference can be kept. Any brightness other than Dark gets the light table.
const HudComponents &hudComponents(HudBrightness brightness)
{
    static const HudComponents dark = makeComponents(HudBrightness::Dark);
    static const HudComponents light = makeComponents(HudBrightness::Light);
    return brightness == HudBrightness::Dark ? dark : light;
}

// Copies the template and replaces each token with a colour or a number from the two tables built
// here.
QString hudStyleSheet(const HudPalette &p, const HudComponents &c)
{
    // The hover and pressed accents are derived: the accent mixed with the text colour by 0.18, or
    // with the background by 0.2.
    const QHash<QString, QColor> colours = {
        {QStringLiteral("accent"), p.accent},
        {QStringLiteral("onAccent"), p.onAccent},
        {QStringLiteral("secondary"), p.secondary},
        {QStringLiteral("surface"), p.surface},
        {QStringLiteral("text"), p.text},
        {QStringLiteral("muted"), p.muted},
        {QStringLiteral("line"), p.line},
        {QStringLiteral("surfaceHigh"), p.surfaceHigh},
        {QStringLiteral("background"), p.background},
        {QStringLiteral("bars"), p.bars},
        {QStringLiteral("drawer"), p.drawer},
        {QStringLiteral("inputFill"), p.inputFill},
        {QStringLiteral("chip"), p.chip},
        {QStringLiteral("notice"), p.notice},
        {QStringLiteral("noticeText"), p.noticeText},
        {QStringLiteral("accentHover"), hud::mix(p.accent, p.text, 0.18)},
        {QStringLiteral("accentPressed"), hud::mix(p.accent, p.background, 0.2)},
    };
    // The numbers are qreal so that point sizes keep their fraction; all others are rounded when
    // they are written out.
    const QHash<QString, qreal> numbers = {
        {QStringLiteral("titleBarBorderAlpha"), c.titleBarBorderAlpha},
        {QStringLiteral("cardRadius"), c.cardRadius},
        {QStringLiteral("cardSurfaceAlpha"), c.cardSurfaceAlpha},
        {QStringLiteral("cardBorderAlpha"), c.cardBorderAlpha},
        {QStringLiteral("railIndicatorAlpha"), c.railIndicatorAlpha},
        {QStringLiteral("navIndicatorAlpha"), c.navIndicatorAlpha},
        {QStringLiteral("listSelectedAlpha"), c.listSelectedAlpha},
        {QStringLiteral("fieldRadius"), c.fieldRadius},
        {QStringLiteral("fieldPadding"), c.fieldPadding},
        // A thicker focused border takes its width from the padding so the text stays put.
        {QStringLiteral("fieldPaddingFocused"), c.fieldPadding - (c.fieldFocusWidth - 1)},
        {QStringLiteral("fieldFocusWidth"), c.fieldFocusWidth},
        {QStringLiteral("buttonRadius"), c.buttonRadius},
        // Padding inside the 1-pixel border, so the outer size matches the table.
        {QStringLiteral("filledPadXInner"), c.filledPadX - 1},
        {QStringLiteral("filledPadYInner"), c.filledPadY - 1},
        {QStringLiteral("filledPadXGlyph"), c.filledPadX - 1 + 24},
        {QStringLiteral("outlinedBorderAlpha"), c.outlinedBorderAlpha},
        {QStringLiteral("fabRadius"), c.fabRadius},
        // Stylesheet radii larger than half the height draw nothing: a stadium needs less.
        {QStringLiteral("chipRadiusCss"), qMin(c.chipRadius, 15)},
        {QStringLiteral("segmentSelectedAlpha"), c.segmentSelectedAlpha},
        {QStringLiteral("segmentBorderAlpha"), c.segmentBorderAlpha},
        {QStringLiteral("dialogRadius"), c.dialogRadius},
        {QStringLiteral("dialogBorderAlpha"), c.dialogBorderAlpha},
        {QStringLiteral("sheetRadius"), c.sheetRadius},
        {QStringLiteral("noticeRadius"), c.noticeRadius},
        {QStringLiteral("noticeBorderAlpha"), c.noticeBorderAlpha},
        {QStringLiteral("menuRadius"), c.menuRadius},
        // Stylesheet pixel sizes are whole numbers; points are not (96 logical dpi).
        {QStringLiteral("navLabelPt"), c.navLabelSize * 0.75},
    };

    // A token is either {name} or {name*x}, where x is a decimal alpha or the name of a number in
    // the table. The static expression is compiled only once.
    static const QRegularExpression token(QStringLiteral(R"(\{(\w+)(?:\*(\w+|[0-9.]+))?\})"));
    const QString source = QString::fromUtf8(kStyleTemplate);
    QString out;
    // Tokens grow into longer rgba(...) text, so half again the template's length is reserved up
    // front.
    out.reserve(source.size() + source.size() / 2);
    qsizetype last = 0;
    for (auto it = token.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous token and this one unchanged.
        out += QStringView(source).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1);
        if (colours.contains(name)) {
            QColor colour = colours.value(name);
            if (m.hasCaptured(2) && !m.captured(2).isEmpty()) {
                const QString a = m.captured(2);
                bool number = false;
                const qreal value = a.toDouble(&number);
                colour = hud::alpha(colour, number ? value : numbers.value(a, 1.0));
            }
            out += cssColor(colour);
        } else {
            // A token that names neither table stops debug builds with that name; otherwise it is
            // written as 0, the hash's default value.
            Q_ASSERT_X(numbers.contains(name), "hudStyleSheet", qPrintable(name));
            // Only names ending in Pt keep their fraction: a navLabelSize of 12.5 gives 9.375,
            // while a radius of 15.4 is written as 15.
            out += name.endsWith(QLatin1String("Pt"))
                       ? QString::number(numbers.value(name))
                       : QString::number(qRound(numbers.value(name)));
        }
    }
    // Appends the text after the last token.
    out += QStringView(source).mid(last);
    return out;
}

// Starts from the application font, so the family list that applyHudTheme sets carries into every
// role; only size, weight and letter spacing change. The weights are QFont::Weight values: 400
// normal, 500 medium, 700 bold, 800 extra bold.
QFont hudFont(HudText role)
{
    QFont font = QApplication::font();
    const auto set = [&font](qreal px, int weight, qreal spacing) {
        // qRound turns a size with a fraction, such as one taken from the component table, into a
        // whole pixel size.
        font.setPixelSize(qRound(px));
        font.setWeight(QFont::Weight(weight));
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    };
    switch (role) {
    case HudText::Body:
        set(14, 400, 0);
        break;
    case HudText::BodySmall:
        set(12, 400, 0);
        break;
    case HudText::BodyLarge:
        set(16, 400, 0);
        break;
    case HudText::Display:
        set(36, 700, 0);
        break;
    case HudText::LargeTitle:
        set(22, 800, 0.6);
        break;
    case HudText::MediumTitle:
        set(16, 700, 0.4);
        break;
    case HudText::SmallTitle:
        set(14, 700, 0.2);
        break;
    case HudText::MediumLabel:
        set(12, 700, 1.1);
        break;
    case HudText::SmallLabel:
        set(11, 500, 0.4);
        break;
    // The bar title and the rail labels take their size from the current brightness's table, so
    // they can differ between light and dark.
    case HudText::BarTitle:
        set(hudComponents(hud::brightness()).titleSize, 800, 1.2);
        break;
    case HudText::FilledButton:
        set(14, 800, 1.0);
        break;
    case HudText::OutlinedButton:
        set(14, 700, 0.6);
        break;
    case HudText::RailLabel:
        set(hudComponents(hud::brightness()).railLabelSize, 500, 0.4);
        break;
    case HudText::RailLabelSelected:
        set(hudComponents(hud::brightness()).railLabelSize, 800, 0.6);
        break;
    case HudText::NavLabel:
    case HudText::NavLabelSelected:
        // Half a pixel is no pixel size: the size is given in points (96 logical dpi).
        font.setPointSizeF(hudComponents(hud::brightness()).navLabelSize * 0.75);
        // Both nav roles share one size and differ only in weight.
        font.setWeight(role == HudText::NavLabel ? QFont::Medium : QFont::ExtraBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        break;
    }
    return font;
}

// Labels, small body text and unselected rail and nav labels are muted, the selected ones take the
// accent, and every other role gets the normal text colour.
QColor hudTextColor(HudText role)
{
    switch (role) {
    case HudText::MediumLabel:
    case HudText::SmallLabel:
    case HudText::BodySmall:
    case HudText::RailLabel:
    case HudText::NavLabel:
        return hud::palette().muted;
    case HudText::RailLabelSelected:
    case HudText::NavLabelSelected:
        return hud::palette().accent;
    default:
        return hud::palette().text;
    }
}

namespace {

// Fills the QPalette roles from the HUD palette. The bevel roles Light, Midlight and Dark are the
// line colour mixed toward the text or the background.
QPalette makePalette(const HudPalette &p)
{
    QPalette pal;
    const QColor disabledText = hud::alpha(p.muted, 0.55);
    pal.setColor(QPalette::Window, p.background);
    pal.setColor(QPalette::WindowText, p.text);
    pal.setColor(QPalette::Base, p.inputFill);
    pal.setColor(QPalette::AlternateBase, p.surfaceHigh);
    pal.setColor(QPalette::Text, p.text);
    pal.setColor(QPalette::PlaceholderText, p.muted);
    pal.setColor(QPalette::Button, p.surfaceHigh);
    pal.setColor(QPalette::ButtonText, p.text);
    pal.setColor(QPalette::BrightText, hud::color(HudColor::Red));
    pal.setColor(QPalette::Highlight, p.accent);
    pal.setColor(QPalette::HighlightedText, p.onAccent);
    pal.setColor(QPalette::Link, p.accent);
    pal.setColor(QPalette::LinkVisited, p.secondary);
    pal.setColor(QPalette::ToolTipBase, p.surfaceHigh);
    pal.setColor(QPalette::ToolTipText, p.text);
    pal.setColor(QPalette::Light, hud::mix(p.line, p.text, 0.25));
    pal.setColor(QPalette::Midlight, hud::mix(p.line, p.text, 0.1));
    pal.setColor(QPalette::Mid, p.line);
    pal.setColor(QPalette::Dark, hud::mix(p.line, p.background, 0.5));
    pal.setColor(QPalette::Shadow, Qt::black);
    // Disabled text in all three text roles is muted at 55% alpha, and a disabled selection uses
    // the accent at 30%.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Disabled, role, disabledText);
    }
    pal.setColor(QPalette::Disabled, QPalette::Highlight, hud::alpha(p.accent, 0.3));
    return pal;
}

} // namespace

// The families are listed in order of preference and passed to QFont::setFamilies by
// buildHudTheme.
QStringList hudFontFamilies()
{
#ifdef Q_OS_WIN
    // The emoji and Indian-script faces come right after the text face: a character the text
    // face lacks is then found at once instead of after a walk through every installed font.
    return {QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Emoji"),
            QStringLiteral("Nirmala UI")};
#else
    // The generic name alone: fontconfig resolves it per script to a face that has the script
    // (Noto Sans, Noto Sans Devanagari, ... and the colour emoji face). A named face listed
    // here would be tried, and refused with a warning, for every Indian script, size and
    // weight it lacks.
    return {QStringLiteral("sans-serif")};
#endif
}

// Builds the whole theme for one brightness without installing anything. The base font is the app
// font with the HUD families at 14 pixels, the same size as the Body role.
HudTheme buildHudTheme(HudBrightness brightness)
{
    const HudPalette &p = hud::palette(brightness);
    HudTheme theme;
    theme.brightness = brightness;
    theme.palette = makePalette(p);
    theme.styleSheet = hudStyleSheet(p, hudComponents(brightness));
    theme.font = QApplication::font();
    theme.font.setFamilies(hudFontFamilies());
    theme.font.setPixelSize(14);
    return theme;
}

void applyHudTheme(const HudTheme &theme)
{
    // Set first: later hudFont and hud::palette() calls read the brightness, so they must see the
    // one being applied.
    hud::setBrightness(theme.brightness);
    // The proxy style is owned by the application once set.
    QApplication::setStyle(new HudStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    qApp->setStyleSheet(theme.styleSheet);
    // Every plain push button reads as the outlined kind until a page picks another. Set
    // after the style sheet: installing the first sheet resets the per-class fonts.
    QApplication::setFont(hudFont(HudText::OutlinedButton), "QPushButton");
}

namespace hud {

// Sets the role's font and colour on the widget itself. Because the font is set explicitly and
// differs from any scaled font, textScale::apply treats the widget as restyled and measures it
// again.
void setTextStyle(QWidget *widget, HudText role)
{
    widget->setFont(hudFont(role));
    // The palette is copied from the widget, so roles other than the two text colours stay as
    // inherited; WindowText serves labels and Text serves editors.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, hudTextColor(role));
    pal.setColor(QPalette::Text, hudTextColor(role));
    widget->setPalette(pal);
}

void setButtonKind(QAbstractButton *button, ButtonKind kind)
{
    // Indexed by the ButtonKind value, so the names must keep the enum's order. The filled, text,
    // fab, chip and segment names match the sheet's [hud=...] rules, and outlined falls back to
    // the plain QPushButton rules.
    static const char *names[] = {"filled", "outlined", "text", "fab", "chip", "segment"};
    button->setProperty("hud", QString::fromLatin1(names[int(kind)]));
    // Filled and fab buttons take the filled-button font, chips and segments take the small title,
    // and outlined and text buttons take the outlined-button font.
    switch (kind) {
    case ButtonKind::Filled:
    case ButtonKind::Fab:
        button->setFont(hudFont(HudText::FilledButton));
        break;
    case ButtonKind::Chip:
    case ButtonKind::Segment:
        button->setFont(hudFont(HudText::SmallTitle));
        break;
    default:
        button->setFont(hudFont(HudText::OutlinedButton));
        break;
    }
    button->setCursor(Qt::PointingHandCursor);
    // The sheet's selectors read the hud property only when the widget is polished, so a button
    // that is already polished must be polished again.
    repolish(button);
}

// Runs the style over a widget again so that dynamic-property selectors see the new values;
// update() then repaints it with the result.
void repolish(QWidget *widget)
{
    // A widget not polished yet reads its properties when it is: polishing it now would style
    // it twice, as moving it into its parent polishes it again.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) {
        return;
    }
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace hud
