#pragma once

#include <QPointer>
#include <QWidget>

#include "pages/console/home.h"
#include "pages/console/sign_in.h"

// The platform owner's console page: the sign-in view while the admin client holds no
// session, the console once it does. The session outlives the page, so opening it again in
// the same run shows the console at once.
class AdminScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit AdminScreen(QWidget *parent = nullptr);
    ~AdminScreen() override;

    // One of the two, whichever is shown.
    AdminSignIn *signIn() const { return m_signIn; }
    AdminHome *home() const { return m_home; }

private:
    // Shows the view that fits the session now.
    void choose();

    QPointer<AdminSignIn> m_signIn;
    QPointer<AdminHome> m_home;
};
