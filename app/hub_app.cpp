#include "hub_app.h"

#include "hub_screen.h"
#include "i18n/i18n.h"
#include "page_stack.h"

#include <QVBoxLayout>

HubApp::HubApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hub-app"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&appLang(), &NotifierBase::changed, this, &HubApp::rebuild);
    rebuild();
}

void HubApp::rebuild()
{
    setWindowTitle(t(QStringLiteral("NUVORA Hub")));
    if (m_pages) {
        layout()->removeWidget(m_pages);
        m_pages->deleteLater();
    }
    m_pages = new PageStack(new HubScreen);
    layout()->addWidget(m_pages);
    m_pages->setFocus();
}

HubApp *startHubApp()
{
    initI18n();
    return new HubApp;
}
