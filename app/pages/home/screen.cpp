/*
 * Builds the home screen: two self-painted mode cards that open other screens, a title bar with
 * admin, apps, reload and language buttons, and a body holding the app list, the details card and
 * a closing note. The screen owns a HubScreenState, and every changed signal from it runs render.
 * Render fills the app list and the details card once the installed apps are known. Catalogue
 * changes and returns to the foreground read the data again without refilling the form. Resizing
 * moves the details card beside or under the app list at kSideBySideWidth.
 */
#include "pages/home/screen.h"

#include "kit/hud_paint.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/loader_view.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/page_stack.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "pages/apps/button.h"
#include "pages/console/screen.h"
#include "pages/elder/screen.h"
#include "pages/home/app_list.h"
#include "pages/home/details_card.h"
#include "pages/insights/screen.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "services/link.h"
#include "services/registry.h"
#include "views/name_plate.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <qcoro/qcorotask.h>

HubModeCard::HubModeCard(const Look &look, QWidget *parent) : ClickableCard(parent), m_look(look)
{
    setClickable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read once here so the title and line exist before the first paint; changeEvent reads them
    // again on a language change.
    readTexts();
}

void HubModeCard::readTexts()
{
    // The Look holds English keys; the translated texts are kept so paintEvent does not translate
    // on every paint.
    m_title = t(m_look.title);
    m_line = t(m_look.line);
    setAccessibleName(m_title);
    setAccessibleDescription(m_line);
    // The texts are drawn in paintEvent rather than shown in labels, so a repaint is needed to
    // show new ones.
    update();
}

void HubModeCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        readTexts();
    }
    // Passed on after the texts are read, so the base class still handles every change event,
    // including this one.
    ClickableCard::changeEvent(event);
}

QSize HubModeCard::sizeHint() const
{
    // The vertical policy is Fixed, so the card is always 84 high; only the width of 600 gives way
    // to the layout.
    return QSize(600, 84);
}

void HubModeCard::paintEvent(QPaintEvent *)
{
    const HudPalette &p = hud::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the border stroke on pixel centres, so it is not clipped at the
    // widget's edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A disabled card never lights up, even when hovered or focused.
    const bool lit = isEnabled() && (hovered() || hasFocus());
    // A card with its own fill draws a rounded rectangle, with a 1.5 px text-coloured border only
    // when lit; when disabled the fill is drawn at 0.45 alpha.
    if (m_look.fill.isValid()) {
        painter.setPen(lit ? QPen(p.text, 1.5) : Qt::NoPen);
        painter.setBrush(isEnabled() ? m_look.fill : hud::alpha(m_look.fill, 0.45));
        painter.drawRoundedRect(box, 14, 14);
    } else {
        // A card without a fill uses the accent panel look; its second argument is 0.35 when lit
        // and 0 otherwise.
        HudDecoration look = hudPanel(p.accent, lit ? 0.35 : 0.0);
        look.paint(painter, box);
    }
    // An invalid text colour falls back to the palette's text colour.
    const QColor text = m_look.text.isValid() ? m_look.text : p.text;
    const QRectF inner = box.adjusted(18, 10, -18, -10);
    // A 44 × 44 square at the inner left edge, centred vertically: 22 above and 22 below the
    // middle.
    paintEmoji(painter, QRectF(inner.left(), inner.center().y() - 22, 44, 44), m_look.emoji,
               m_look.emojiSize);

    // A chevron on the right.
    painter.setPen(QPen(text, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tip sits 4 px in from the inner right edge, and the arms reach 7 px left and 8 px up and
    // down from it.
    const QPointF tip(inner.right() - 4, inner.center().y());
    painter.drawPolyline(QPolygonF({tip + QPointF(-7, -8), tip, tip + QPointF(-7, 8)}));

    // The text starts 58 px in (44 for the emoji plus a 14 px gap) and keeps 28 px clear for the
    // chevron. For a 600-wide card the box is 599, inner is 563 and the text box is 563 − 86 = 477
    // wide.
    const QRectF textBox(inner.left() + 58, inner.top(), inner.width() - 58 - 28, inner.height());
    QFont titleFont = hudFont(HudText::Body);
    titleFont.setPixelSize(m_look.titleSize);
    titleFont.setWeight(QFont::ExtraBold);
    const QFontMetricsF titleMetrics(titleFont);
    const QFont lineFont = hudFont(HudText::Body);
    const QFontMetricsF lineMetrics(lineFont);
    // Centres the two lines as one block: half of the title height plus the line spacing goes
    // above the middle.
    const qreal top = inner.center().y() - (titleMetrics.height() + lineMetrics.lineSpacing()) / 2;
    painter.setFont(titleFont);
    painter.setPen(text);
    // Elided to the text box width, so a long translation ends in an ellipsis instead of running
    // under the chevron.
    painter.drawText(QRectF(textBox.left(), top, textBox.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textBox.width()));
    painter.setFont(lineFont);
    // The second line is muted only on the panel look; a card with its own text colour uses that
    // colour for both lines.
    painter.setPen(m_look.text.isValid() ? text : p.muted);
    painter.drawText(QRectF(textBox.left(), top + titleMetrics.height(), textBox.width(),
                            lineMetrics.lineSpacing()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     lineMetrics.elidedText(m_line, Qt::ElideRight, textBox.width()));
}

HubScreen::HubScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hub-screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new PageFrame([] { return t(QStringLiteral("NUVORA Hub")); }, this);
    m_frame->titleBar()->setTitleView(buildTitle());

    // The admin button pushes a fresh AdminScreen onto the page stack that holds this screen;
    // without a stack the click does nothing.
    auto *admin = new QToolButton;
    admin->setObjectName(QStringLiteral("hub-admin"));
    admin->setIcon(icons::icon(QStringLiteral("admin_panel_settings"), hud::palette().text));
    admin->setIconSize(QSize(22, 22));
    connect(admin, &QToolButton::clicked, this, [this] {
        if (PageStack *stack = PageStack::of(this)) {
            stack->push(new AdminScreen);
        }
    });
    // The tooltip and accessible name share one translated text.
    retranslate::bind(admin, [admin] {
        const QString name = t(QStringLiteral("Admin control (platform owner only)"));
        admin->setToolTip(name);
        admin->setAccessibleName(name);
    });
    // Actions are added in this order: admin, apps, then the loader's reload button, then
    // language.
    m_frame->addAction(admin);
    m_frame->addAction(new KeltoAppsButton);
    // buildLanguageButton has already set m_language; the cast assigns the same button again.
    m_language = qobject_cast<QToolButton *>(buildLanguageButton());

    // The body is put in the loader before its views are made, so each is styled once.
    m_loader = new LoaderView(&m_state);
    auto *body = new QWidget;
    m_loader->setContent(body);
    // The body is filled only after setContent has placed it in the loader.
    buildBody(body);
    m_frame->setBody(m_loader);
    m_frame->addAction(m_loader->reloadButton());
    m_frame->addAction(m_language);
    outer->addWidget(m_frame);

    // Every state change re-renders, including the busy flag and form edits.
    connect(&m_state, &PageState::changed, this, &HubScreen::render);
    connect(&m_state, &HubScreenState::connectedNotice, this,
            [this](const QString &text) { showNotice(this, text); });
    // A new catalogue or a return to the foreground reads again, keeping what was typed.
    connect(&keltoRegistryVersion(), &NotifierBase::changed, this,
            [this] { m_state.loadData(false); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Skipped until the first load has finished, so an activation during start-up does
                // not start a second load.
                if (state == Qt::ApplicationActive && m_state.installed()) {
                    m_state.loadData(false);
                }
            });
    // The first render returns at once because nothing is installed yet, so the loader shows its
    // ring until reload finishes.
    render();
    m_state.reload();
}

QWidget *HubScreen::buildTitle()
{
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(
        icons::icon(QStringLiteral("device_hub"), hud::palette().accent).pixmap(26, 26));
    row->addWidget(icon);
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("hub-title"));
    hud::setTextStyle(label, HudText::BarTitle);
    retranslate::bind(label, [label] { label->setText(t(QStringLiteral("NUVORA Hub"))); });
    row->addWidget(label);
    // The maker's plate at 0.7, shrunk to the width left over.
    auto *plate = new KeltoNamePlate(0.7);
    plate->setObjectName(QStringLiteral("hub-plate"));
    plate->setShrinkToFit(true);
    row->addWidget(plate, 1);
    return title;
}

QWidget *HubScreen::buildLanguageButton()
{
    m_language = new QToolButton;
    m_language->setObjectName(QStringLiteral("hub-language"));
    m_language->setIcon(icons::icon(QStringLiteral("translate"), hud::palette().accent));
    m_language->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on any click, with no separate arrow part.
    m_language->setPopupMode(QToolButton::InstantPopup);
    QFont font = m_language->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    m_language->setFont(font);
    QToolButton *language = m_language;
    retranslate::bind(language, [language] {
        const QString name = t(QStringLiteral("Language"));
        // The button shows the short label of the current language, "EN" for a code with no entry.
        language->setText(HubScreenState::shortLanguageLabel(appLang().value()));
        language->setAccessibleName(name);
        language->setToolTip(name);
    });
    auto *menu = new QMenu(language);
    menu->setObjectName(QStringLiteral("hub-language-menu"));
    // Filled when first opened: the 17 native names need a font for every Indian script, which
    // start-up should not pay for. The check mark follows the language at every opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The menu is filled only when it is still empty, so only the first opening builds it.
        if (menu->isEmpty()) {
            fillLanguageMenu(menu);
        }
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            // Only the action whose stored code equals the current language is checked; every
            // other one is cleared.
            action->setChecked(action->data().toString() == appLang().value());
        }
    });
    language->setMenu(menu);
    return language;
}

void HubScreen::fillLanguageMenu(QMenu *menu)
{
    for (const AppLanguage &lang : appLanguages()) {
        // One checkable action per language, with its code stored as data and used in the object
        // name, such as "hub-language-hi".
        QAction *action = menu->addAction(lang.nativeName);
        action->setCheckable(true);
        action->setData(lang.code);
        action->setObjectName(QStringLiteral("hub-language-") + lang.code);
        // The code is copied out so the lambdas do not hold a reference to the loop variable.
        const QString code = lang.code;
        // Queued: the menu closes first, then every view re-reads its texts.
        connect(action, &QAction::triggered, this, [code] {
            QMetaObject::invokeMethod(
                qApp, [code] { setLang(code); }, Qt::QueuedConnection);
        });
    }
}

void HubScreen::buildBody(QWidget *body)
{
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // The elder card has its own orange fill with white text; the insights card below passes
    // invalid colours, so it uses the panel look.
    auto *elder = new HubModeCard({QStringLiteral("🙏"), 32, QStringLiteral("Elder mode"),
                                   QStringLiteral("Big buttons, large text, read aloud and "
                                                  "one-tap calls to family."),
                                   20, QColor(0xEF, 0x6C, 0x00), QColor(Qt::white)});
    elder->setObjectName(QStringLiteral("hub-elder"));
    connect(elder, &HubModeCard::clicked, this, [this] {
        if (PageStack *stack = PageStack::of(this)) {
            stack->push(new ElderScreen);
        }
    });
    column->addWidget(elder);
    auto *myself = new HubModeCard({QStringLiteral("🙋"), 30, QStringLiteral("Insights — Myself"),
                                    QStringLiteral("Your life, pillar by pillar — what slipped "
                                                   "and the next step. Only you see it."),
                                    17, QColor(), QColor()});
    myself->setObjectName(QStringLiteral("hub-myself"));
    connect(myself, &HubModeCard::clicked, this, [this] {
        if (PageStack *stack = PageStack::of(this)) {
            stack->push(new MyselfScreen);
        }
    });
    column->addWidget(myself);

    // The app list and details card share one box layout so arrange can turn it from a row into a
    // column.
    m_apps = new HubAppList(body);
    connect(m_apps, &HubAppList::openRequested, this, &HubScreen::openApp);
    m_details = new HubDetailsCard(&m_state, body);
    m_split = new QBoxLayout(QBoxLayout::LeftToRight);
    m_split->setSpacing(16);
    // Stretch 3 to 2: side by side, the app list gets about three fifths of the width left over.
    m_split->addWidget(m_apps, 3, Qt::AlignTop);
    m_split->addWidget(m_details, 2, Qt::AlignTop);
    column->addLayout(m_split);

    auto *closing = new WrappedLabel;
    closing->setObjectName(QStringLiteral("hub-closing"));
    closing->setAlignment(Qt::AlignCenter);
    hud::setTextStyle(closing, HudText::BodySmall);
    retranslate::bind(closing, [closing] {
        closing->setText(t(QStringLiteral(
            "Each NUVORA app works on its own. The hub keeps your details in one place and "
            "hands them to every NUVORA app on this device in one tap — and to any you "
            "install later.")));
    });
    column->addWidget(closing);
    // The trailing stretch keeps everything at the top when the window is taller than the content.
    column->addStretch(1);
}

void HubScreen::render()
{
    if (!m_state.installed()) {
        return; // the loader shows its ring until the first load has finished
    }
    // appList puts the installed apps first, then the rest of the catalogue.
    m_apps->setApps(m_state.appList());
    m_details->showState();
}

void HubScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs after the base handler, so width() already holds the new size.
    arrange();
}

void HubScreen::arrange()
{
    // m_sideBySide starts true and the split starts as a row, so a first resize at 900 or more
    // changes nothing. At 899 it becomes a column.
    const bool sideBySide = width() >= kSideBySideWidth;
    // Returns when the mode is unchanged, so the layout is not reset on every resize.
    if (sideBySide == m_sideBySide) {
        return;
    }
    m_sideBySide = sideBySide;
    m_split->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the stretches go to 0 and the alignment is cleared, so both widgets take the full
    // width instead of their hinted width.
    m_split->setStretch(0, sideBySide ? 3 : 0);
    m_split->setStretch(1, sideBySide ? 2 : 0);
    m_split->setAlignment(m_details, sideBySide ? Qt::AlignTop : Qt::Alignment());
    m_split->setAlignment(m_apps, sideBySide ? Qt::AlignTop : Qt::Alignment());
}

void HubScreen::openApp(const KeltoApp &app)
{
    if (!openKeltoApp(app)) {
        // Any failure from openKeltoApp gives one general notice.
        showNotice(this, rt(QStringLiteral("Could not open it.")));
    }
}
