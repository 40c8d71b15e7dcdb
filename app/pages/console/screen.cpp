/*
 * Swaps between the sign-in view and the console, depending on whether the admin client holds a
 * token. Each view's done callback calls choose() again, so the old view is removed and deleted
 * later rather than at once.
 */
#include "pages/console/screen.h"

#include "pages/console/home.h"
#include "pages/console/sign_in.h"
#include "services/admin_api.h"

#include <QTimer>
#include <QVBoxLayout>

AdminScreen::AdminScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("admin-screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    choose();
}

AdminScreen::~AdminScreen() = default;

void AdminScreen::choose()
{
    // The view that asked for the change may still be on the stack: it goes later.
    for (QWidget *old : {static_cast<QWidget *>(m_signIn), static_cast<QWidget *>(m_home)}) {
        if (old) {
            old->hide();
            layout()->removeWidget(old);
            old->deleteLater();
        }
    }
    m_signIn = nullptr;
    m_home = nullptr;
    QWidget *view = nullptr;
    if (!adminApi().token()) {
        m_signIn = new AdminSignIn([this] { choose(); });
        view = m_signIn;
    } else {
        m_home = new AdminHome([this] {
            adminApi().signOut();
            choose();
        });
        view = m_home;
    }
    layout()->addWidget(view);
    // A widget added to a hidden screen appears when the screen is shown, so it is shown
    // explicitly only when the screen is already visible.
    if (isVisible()) {
        view->show();
    }
}
