#include "hub_screen.h"

#include "i18n/i18n.h"
#include "link/kelto_link.h"
#include "link/kelto_link_text.h"
#include "link/kelto_registry.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

HubScreenState::HubScreenState(QObject *parent) : QObject(parent)
{
    connect(&keltoRegistryVersion(), &NotifierBase::changed, this, &HubScreenState::changed);
}

void HubScreenState::load()
{
    QCoro::connect(ensureKeltoRegistry(), this, [this] {
        m_loaded = true;
        emit changed();
    });
}

QList<QPair<KeltoSection, QList<KeltoApp>>> HubScreenState::sections() const
{
    return keltoBySection(keltoApps());
}

HubScreen::HubScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hub-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setSpacing(18);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("hub-status"));
    m_status->hide();
    layout->addWidget(m_status);

    connect(&m_state, &HubScreenState::changed, this, &HubScreen::render);
    render();
    m_state.load();
}

QWidget *HubScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    auto *title = new QLabel(t(QStringLiteral("NUVORA Hub")));
    title->setObjectName(QStringLiteral("hub-title"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    row->addWidget(title, 1);

    auto *language = new QToolButton;
    language->setObjectName(QStringLiteral("hub-language"));
    language->setText(QStringLiteral("🌐 ") + t(QStringLiteral("Language")));
    language->setAccessibleName(t(QStringLiteral("Language")));
    language->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(language);
    for (const AppLanguage &lang : appLanguages()) {
        QAction *action = menu->addAction(lang.nativeName);
        action->setCheckable(true);
        action->setChecked(lang.code == appLang().value());
        action->setObjectName(QStringLiteral("hub-language-") + lang.code);
        const QString code = lang.code;
        // Queued: the switch rebuilds the whole app, this menu included.
        connect(action, &QAction::triggered, this, [code] {
            QMetaObject::invokeMethod(qApp, [code] { setLang(code); }, Qt::QueuedConnection);
        });
    }
    language->setMenu(menu);
    row->addWidget(language);
    return header;
}

void HubScreen::render()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[section, apps] : m_state.sections()) {
        m_sections->addWidget(buildSection(section, apps));
    }
    m_sections->addStretch(1);
}

QWidget *HubScreen::buildSection(const KeltoSection &section, const QList<KeltoApp> &apps)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("hub-section-") + section.id);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(section.emoji + QStringLiteral("  ") + rt(section.title));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto *description = new QLabel(rt(section.description));
    description->setWordWrap(true);
    column->addWidget(description);

    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    constexpr int kColumns = 3;
    for (int i = 0; i < apps.size(); ++i) {
        grid->addWidget(buildTile(apps.at(i)), i / kColumns, i % kColumns);
    }
    column->addLayout(grid);
    return box;
}

QWidget *HubScreen::buildTile(const KeltoApp &app)
{
    auto *tile = new QPushButton;
    tile->setObjectName(QStringLiteral("hub-app-") + app.id);
    tile->setAccessibleName(app.name);
    tile->setToolTip(keltoAbout(app));
    tile->setMinimumHeight(72);
    auto *layout = new QHBoxLayout(tile);
    auto *emoji = new QLabel(app.emoji);
    QFont big = emoji->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    emoji->setFont(big);
    layout->addWidget(emoji);
    auto *text = new QLabel(QStringLiteral("<b>%1</b><br>%2")
                                .arg(app.name.toHtmlEscaped(), keltoAbout(app).toHtmlEscaped()));
    text->setWordWrap(true);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    emoji->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text, 1);
    connect(tile, &QPushButton::clicked, this, [this, app] { openApp(app); });
    return tile;
}

void HubScreen::openApp(const KeltoApp &app)
{
    if (openKeltoApp(app)) {
        m_status->hide();
        return;
    }
    m_status->setText(rt(QStringLiteral("Could not open it.")));
    m_status->show();
}
