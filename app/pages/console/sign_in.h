#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BusyButton;
class HudForm;
class PageFrame;
namespace hud {
class RevealButton;
}
class QLineEdit;

// The owner's sign-in steps: the user name and password, then, when the server asks, the
// two-step code. The fields' texts live in the view's fields; this holds the rest.
class AdminSignInState final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The two-step token while the view asks for the code.
    const std::optional<QString> &mfaToken() const { return m_mfaToken; }
    // The last failure (English, as the server or the client gave it).
    const std::optional<QString> &error() const { return m_error; }
    bool busy() const { return m_busy; }

    // One step with what the fields hold: the user name is trimmed, the password sent exactly
    // as typed, the code trimmed. Does nothing while a step runs.
    QCoro::Task<> go(QString user, QString password, QString code);

signals:
    void changed();
    // The owner is signed in.
    void done();

private:
    std::optional<QString> m_mfaToken;
    std::optional<QString> m_error;
    bool m_busy = false;
};

// The sign-in view of the console: an amber panel, at most 440 wide, with the two steps.
class AdminSignIn final : public QWidget
{
    Q_OBJECT
public:
    explicit AdminSignIn(std::function<void()> onDone, QWidget *parent = nullptr);
    ~AdminSignIn() override;

    AdminSignInState *state() const { return m_state; }
    PageFrame *frame() const { return m_frame; }
    HudForm *form() const { return m_form; }
    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *codeField() const { return m_code; }
    BusyButton *goButton() const { return m_go; }
    hud::RevealButton *eyeButton() const { return m_eye; }
    QWidget *panel() const { return m_panel; }

private:
    void submit();
    void render();

    std::function<void()> m_onDone;
    AdminSignInState *m_state;
    PageFrame *m_frame;
    QWidget *m_panel = nullptr;
    HudForm *m_form = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_code = nullptr;
    BusyButton *m_go = nullptr;
    hud::RevealButton *m_eye = nullptr;
    bool m_codeShown = false;
};
