/*
 * Builds the home page from the app catalogue. HubScreenState forwards each registry change as
 * changed, and HubScreen then rebuilds all its section widgets from scratch. Each section gets a
 * translated title and description and a responsive grid of AppTile buttons that paint their own
 * glowing card. Clicking a tile tries to open the app and shows a notice if that fails. A language
 * button in the frame's title bar opens a menu filled on first use; choosing an entry sets the
 * language after the menu has closed.
 */
#include "hub_screen.h"

#include "i18n/i18n.h"
#include "link/kelto_link.h"
#include "link/kelto_link_text.h"
#include "link/kelto_registry.h"
#include "theme/theme.h"
#include "widgets/hud_paint.h"
#include "widgets/icons.h"
#include "widgets/notice_host.h"
#include "widgets/page_frame.h"
#include "widgets/responsive_grid.h"
#include "widgets/retranslate.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

HubScreenState::HubScreenState(QObject *parent) : QObject(parent)
{
    // Forwarding every registry version change means later catalogue updates re-render too, not
    // only the first load.
    connect(&keltoRegistryVersion(), &NotifierBase::changed, this, &HubScreenState::changed);
}

void HubScreenState::load()
{
    // When the registry task completes, m_loaded is set before emitting, so a listener that checks
    // loaded() already sees true.
    QCoro::connect(ensureKeltoRegistry(), this, [this] {
        m_loaded = true;
        emit changed();
    });
}

QList<QPair<KeltoSection, QList<KeltoApp>>> HubScreenState::sections() const
{
    // The result is computed fresh from keltoApps() on each call; nothing is cached here.
    return keltoBySection(keltoApps());
}

namespace {
constexpr int kTileHeight = 92;
// The halo is 4 pixels on each side inside the tile, reserved so the glow stays within the tile's
// own rectangle.
constexpr int kTileHalo = 8;
} // namespace

AppTile::AppTile(const KeltoApp &app, QWidget *parent)
    : QAbstractButton(parent), m_app(app), m_emoji(app.emoji), m_name(app.name)
{
    setObjectName(QStringLiteral("hub-app-") + app.id);
    setAccessibleName(app.name);
    readAbout();
    setCursor(Qt::PointingHandCursor);
    // StrongFocus lets both Tab and a click focus the tile, and paintEvent shows the focus as a
    // brighter border.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppTile::readAbout()
{
    m_about = keltoAbout(m_app);
    setAccessibleDescription(m_about);
    setToolTip(m_about);
    update();
}

void AppTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        readAbout();
    }
    QAbstractButton::changeEvent(event);
}

QSize AppTile::sizeHint() const
{
    return QSize(260, kTileHeight);
}

QSize AppTile::minimumSizeHint() const
{
    return QSize(160, kTileHeight);
}

void AppTile::enterEvent(QEnterEvent *event)
{
    // Hover is tracked in m_hover, and update() repaints the tile with the lit look.
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppTile::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppTile::paintEvent(QPaintEvent *)
{
    const HudPalette &p = hud::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glow sits inside the tile's own rectangle so neighbours never cover it.
    const QRectF box = QRectF(rect()).adjusted(kTileHalo / 2.0, kTileHalo / 2.0, -kTileHalo / 2.0,
                                               -kTileHalo / 2.0);
    const bool lit = m_hover || hasFocus();
    HudDecoration look = hudPanel(p.accent, lit ? 0.35 : 0.0);
    if (lit) {
        // A focused tile gets a stronger border (0.95) than a hovered one (0.7), so the keyboard
        // position stands out.
        look.border = hud::alpha(p.accent, hasFocus() ? 0.95 : 0.7);
    }
    if (isDown()) {
        look.fillFrom = hud::over(hud::alpha(p.accent, 0.18), p.surface);
    }
    look.paint(painter, box);

    const QRectF inner = box.adjusted(14, 12, -14, -12);
    // For a 92-high tile, box spans 4 to 88 and inner spans 16 to 76 with centre 46, so the
    // 40-pixel emoji spans 26 to 66.
    const QRectF emojiBox(inner.left(), inner.center().y() - 20, 40, 40);
    painter.setPen(p.text);
    paintEmoji(painter, emojiBox, m_emoji, 30);

    // The text column starts past the 40-pixel emoji plus a 12-pixel gap.
    const QRectF textBox = inner.adjusted(52, 0, 0, 0);
    const QFont nameFont = hudFont(HudText::SmallTitle);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(lit ? p.accent : p.text);
    const QRectF nameBox(textBox.left(), textBox.top(), textBox.width(), nameMetrics.height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_name, Qt::ElideRight, textBox.width()));

    const QFont aboutFont = hudFont(HudText::BodySmall);
    const QFontMetricsF aboutMetrics(aboutFont);
    painter.setFont(aboutFont);
    painter.setPen(p.muted);
    // The description starts 4 pixels below the name and is capped at two lines or the room left,
    // whichever is smaller.
    const QRectF aboutBox(
        textBox.left(), nameBox.bottom() + 4, textBox.width(),
        qMin(textBox.bottom() - nameBox.bottom() - 4, aboutMetrics.lineSpacing() * 2));
    // The clip hides wrapped lines that fall below the box.
    painter.setClipRect(aboutBox);
    painter.drawText(aboutBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_about);
}

HubScreen::HubScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hub-screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new PageFrame([] { return t(QStringLiteral("NUVORA Hub")); });
    m_frame->titleBar()->titleView()->setObjectName(QStringLiteral("hub-title"));
    m_frame->addAction(buildLanguageButton());
    auto *content = new QWidget;
    // m_sections is the layout of the scrolling body; render empties and refills it.
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(20, 18, 20, 24);
    m_sections->setSpacing(26);
    m_frame->setBody(content);
    outer->addWidget(m_frame);

    // The signal is connected before load(), so no change it emits is missed. The first render
    // shows whatever catalogue is available at that moment.
    connect(&m_state, &HubScreenState::changed, this, &HubScreen::render);
    render();
    m_state.load();
}

QWidget *HubScreen::buildLanguageButton()
{
    auto *language = new QToolButton;
    language->setObjectName(QStringLiteral("hub-language"));
    language->setIcon(icons::icon(QStringLiteral("language"), hud::palette().accent));
    language->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on any press of the button.
    language->setPopupMode(QToolButton::InstantPopup);
    retranslate::bind(language, [language] {
        const QString name = t(QStringLiteral("Language"));
        language->setText(name);
        language->setAccessibleName(name);
        language->setToolTip(name);
    });
    auto *menu = new QMenu(language);
    // Filled when first opened: the 17 native names need a font for every Indian script, which
    // start-up should not pay for. The check mark follows the language at every opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (menu->isEmpty()) {
            fillLanguageMenu(menu);
        }
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            // Each action's data holds a language code, so exactly the entry matching the current
            // language is checked, even if the language was changed elsewhere.
            action->setChecked(action->data().toString() == appLang().value());
        }
    });
    language->setMenu(menu);
    return language;
}

void HubScreen::fillLanguageMenu(QMenu *menu)
{
    for (const AppLanguage &lang : appLanguages()) {
        QAction *action = menu->addAction(lang.nativeName);
        action->setCheckable(true);
        action->setData(lang.code);
        action->setObjectName(QStringLiteral("hub-language-") + lang.code);
        // The code is copied, so the lambdas do not refer to the loop variable after the loop
        // ends.
        const QString code = lang.code;
        // Queued: the menu closes first, then every view re-reads its texts.
        connect(action, &QAction::triggered, this, [code] {
            QMetaObject::invokeMethod(
                qApp, [code] { setLang(code); }, Qt::QueuedConnection);
        });
    }
}

void HubScreen::render()
{
    // This removes every item, including the stretch added by the previous render, whose widget()
    // is null.
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[section, apps] : m_state.sections()) {
        m_sections->addWidget(buildSection(section, apps));
    }
    // The trailing stretch keeps the sections packed at the top when they are shorter than the
    // page.
    m_sections->addStretch(1);
}

QWidget *HubScreen::buildSection(const KeltoSection &section, const QList<KeltoApp> &apps)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("hub-section-") + section.id);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("hub-section-title-") + section.id);
    hud::setTextStyle(title, HudText::MediumTitle);
    const QString emoji = section.emoji;
    const QString titleKey = section.title;
    // The emoji and keys are captured by value, so the binding can set the text again after the
    // section object is gone.
    retranslate::bind(title, [title, emoji, titleKey] {
        title->setText(emoji + QStringLiteral("  ") + rt(titleKey));
    });
    column->addWidget(title);
    auto *description = new QLabel;
    const QString descriptionKey = section.description;
    retranslate::bind(description,
                      [description, descriptionKey] { description->setText(rt(descriptionKey)); });
    description->setWordWrap(true);
    hud::setTextStyle(description, HudText::BodySmall);
    column->addWidget(description);
    // The extra 8 pixels separate the text from the grid, on top of the column's 4-pixel spacing.
    column->addSpacing(8);

    auto *grid = new ResponsiveGrid;
    for (const KeltoApp &app : apps) {
        auto *tile = new AppTile(app);
        // The app is copied into the lambda, so openApp gets it even after the section list has
        // been replaced.
        connect(tile, &AppTile::clicked, this, [this, app] { openApp(app); });
        grid->addWidget(tile);
    }
    column->addWidget(grid);
    return box;
}

void HubScreen::openApp(const KeltoApp &app)
{
    // A failed open leaves the page as it is and only shows a notice on it.
    if (!openKeltoApp(app)) {
        showNotice(this, rt(QStringLiteral("Could not open it.")));
    }
}
