#include "root/hub_app.h"

#include "kit/accessibility.h"
#include "kit/glyph_pictures.h"
#include "kit/icons.h"
#include "kit/page_stack.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/home/screen.h"
#include "platform/i18n.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"

#include <QLocale>
#include <QVBoxLayout>

HubApp::HubApp(QWidget *parent) : QWidget(parent)
{
    accessibility::install();
    applyHudTheme(buildHudTheme(HudBrightness::Dark));
    setObjectName(QStringLiteral("hub-app"));
    setWindowTitle(t(QStringLiteral("NUVORA Hub")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pages = new PageStack(nullptr);
    QWidget *root = KeltoZoom::builder(m_zoomState, m_pages);
    m_zoom = qobject_cast<KeltoZoom *>(root);
    if (!m_zoom) {
        m_zoom = root->findChild<KeltoZoom *>();
    }
    layout->addWidget(root);
    m_pages->setHome(new HubScreen(m_pages));
    // The window gives its focus to the root; the placements host hands it on.
    setFocusProxy(root);
    if (m_zoom) {
        m_zoom->setFocus();
    }
    m_pages->setFocus();
    retranslate::followAppLanguage();
}

void HubApp::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) {
        setWindowTitle(t(QStringLiteral("NUVORA Hub")));
        // Embedded in the program's window, the root names that window: its title is what
        // the taskbar and assistive tools announce.
        if (!isWindow()) {
            window()->setWindowTitle(windowTitle());
        }
    }
    QWidget::changeEvent(event);
}

HubApp *startHubApp()
{
    // The toolkit's own texts and formats (date picker, field menus) stay US English whatever
    // language the app shows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The first frame shows the icons and emoji of the last run from their kept pictures. With
    // none kept (a first start), the icon font is registered before any text is measured:
    // adding a font empties the toolkit's font caches, and every face looked up before would
    // be looked up again.
    if (glyph_pictures::open(services::dirs().applicationSupport() +
                             QStringLiteral("/glyph_pictures.bin")) == 0) {
        icons::font(24);
    }
    initI18n();
    auto *app = new HubApp;
    glyph_pictures::checkAfterFirstFrame(app);
    return app;
}
