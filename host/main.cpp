#include "hub_app.h"
#include "platform/services.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("NUVORA"));
    QApplication::setApplicationName(QStringLiteral("NUVORA Hub"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    services::registerInOrder(services::desktopRegistrations());

    HubApp *root = startHubApp();
    root->setGeometry(10, 10, 1280, 720);
    root->show();
    const int code = QApplication::exec();
    delete root;
    return code;
}
