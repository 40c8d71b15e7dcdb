#include "hub_app.h"

#include "hub_screen.h"
#include "i18n/i18n.h"
#include "page_stack.h"
#include "theme/theme.h"

#include <QLocale>
#include <QVBoxLayout>

HubApp::HubApp(QWidget *parent) : QWidget(parent)
{
    applyHudTheme(buildHudTheme(HudBrightness::Dark));
    setObjectName(QStringLiteral("hub-app"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&appLang(), &NotifierBase::changed, this, &HubApp::rebuild);
    rebuild();
}

void HubApp::rebuild()
{
    setWindowTitle(t(QStringLiteral("NUVORA Hub")));
    if (m_root) {
        // The old views stop following the zoom at once; they go at the next turn of the loop.
        if (m_zoom) {
            m_zoomState.disconnect(m_zoom);
        }
        layout()->removeWidget(m_root);
        m_root->hide();
        m_root->deleteLater();
    }
    m_pages = new PageStack(new HubScreen);
    m_root = KeltoZoom::builder(m_zoomState, m_pages);
    m_zoom = qobject_cast<KeltoZoom *>(m_root);
    if (!m_zoom) {
        m_zoom = m_root->findChild<KeltoZoom *>();
    }
    layout()->addWidget(m_root);
    m_root->show();
    if (m_zoom) {
        m_zoom->setFocus();
    }
    m_pages->setFocus();
}

HubApp *startHubApp()
{
    // The toolkit's own texts and formats (date picker, field menus) stay US English whatever
    // language the app shows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    initI18n();
    return new HubApp;
}
