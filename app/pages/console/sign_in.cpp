/*
 * Builds the owner's sign-in panel and runs its two steps through AdminSignInState. On submit the
 * view passes the field texts to go(). The state reports each change with changed(), and render()
 * turns that into which fields show, the submit label, the error and the busy look. done() hands
 * control to the callback given at construction. The password step gives way to the code step once
 * a reply carries a two-step token.
 */
#include "pages/console/sign_in.h"

#include "kit/field_buttons.h"
#include "kit/form_kit.h"
#include "kit/hud_panel.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/page_frame.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "platform/i18n.h"
#include "services/admin_api.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kAmber(0xFF, 0xB2, 0x3F);

// Centred label showing the translation of `english`, with `name` as its object name.
QLabel *centredText(const QString &name, HudText role, const QString &english)
{
    QLabel *label = hud::liveLabel(
        role, [english] { return t(english); }, name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QCoro::Task<> AdminSignInState::go(QString user, QString password, QString code)
{
    // A second submission while a request is in flight is dropped, so only one sign-in or code
    // check runs at a time.
    if (m_busy) {
        co_return;
    }
    m_busy = true;
    m_error.reset();
    emit changed();
    // The coroutine may resume after this state has been destroyed along with its view; the
    // guarded pointer detects that before any member is touched.
    QPointer<AdminSignInState> self = this;
    // One co_await per statement: GCC miscompiles co_await inside a conditional expression.
    SignInResult result;
    // Once a two-step token is held, each later step checks the code against it and ignores the
    // user name and password.
    if (m_mfaToken) {
        result = co_await adminApi().mfa(*m_mfaToken, code.trimmed());
    } else {
        result = co_await adminApi().signIn(user.trimmed(), password);
    }
    if (!self) {
        co_return; // the view was closed meanwhile
    }
    m_busy = false;
    // An empty result means signed in: busy is cleared and shown before done(), whose handler may
    // destroy the view and this state, so nothing runs after it.
    if (!result) {
        emit changed();
        emit done();
        co_return;
    }
    // A text starting with "mfa:" carries the token after its four-character prefix, e.g.
    // "mfa:abc" stores "abc", and the error stays cleared; any other text is the failure to show.
    if (result->startsWith(QLatin1String("mfa:"))) {
        m_mfaToken = result->mid(4);
    } else {
        m_error = *result;
    }
    emit changed();
}

AdminSignIn::AdminSignIn(std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), m_onDone(std::move(onDone)), m_state(new AdminSignInState(this)),
      m_frame(new PageFrame(&admin::consoleTitle))
{
    setObjectName(QStringLiteral("admin-sign-in"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    auto *panel = new HudPanel(kAmber, 0.6, 24);
    m_panel = panel;
    panel->setObjectName(QStringLiteral("admin-sign-in-panel"));
    panel->setMaximumWidth(440);
    panel->setAccessibleName(QStringLiteral("Admin control"));
    retranslate::bind(panel,
                      [panel] { panel->setAccessibleName(t(QStringLiteral("Admin control"))); });
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(12);

    GlowLabel *shield = GlowLabel::icon(QStringLiteral("admin_panel_settings"), 48, kAmber,
                                        HudShadow{hud::alpha(kAmber, 0.6), 16, 0, {}});
    shield->setAlignment(Qt::AlignCenter);
    column->addWidget(shield, 0, Qt::AlignHCenter);
    QLabel *heading = centredText(QStringLiteral("admin-heading"), HudText::LargeTitle,
                                  QStringLiteral("Platform owner only"));
    column->addWidget(heading);
    column->addWidget(
        centredText(QStringLiteral("admin-intro"), HudText::BodySmall,
                    QStringLiteral("Sign in with your owner account. Everyone else is "
                                   "refused.")));

    // The error may be a status text: shownText keeps its number in the translation.
    m_form = new HudForm(nullptr, &admin::shown);
    m_user = m_form->addLineEdit(QStringLiteral("admin-user"), QStringLiteral("Username"));
    m_user->setMaxLength(200);
    hud::addFieldIcon(m_user, QStringLiteral("person"));
    m_password = m_form->addLineEdit(QStringLiteral("admin-pass"), QStringLiteral("Password"));
    m_password->setMaxLength(500);
    m_password->setEchoMode(QLineEdit::Password);
    hud::addFieldIcon(m_password, QStringLiteral("lock"));
    // Created with the other fields, but render() keeps it hidden until a token arrives.
    m_code = m_form->addLineEdit(QStringLiteral("admin-code"), QStringLiteral("Two-step code"));
    m_code->setMaxLength(20);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    hud::addFieldIcon(m_code, QStringLiteral("pin"));
    m_go = m_form->setSubmit(QStringLiteral("Sign in"), QStringLiteral("login"));
    m_go->setObjectName(QStringLiteral("admin-go"));
    connect(m_form, &HudForm::submitted, this, &AdminSignIn::submit);
    // Made once the form's Tab order is set, so that it comes right after the password.
    m_eye = new hud::RevealButton(m_password);
    column->addWidget(m_form);

    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(20, 32, 20, 32);
    centre->addStretch(1);
    centre->addWidget(panel, 4);
    centre->addStretch(1);
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(body);
    pageColumn->addStretch(1);
    m_frame->setBody(page);

    connect(m_state, &AdminSignInState::changed, this, &AdminSignIn::render);
    // The relay skips an empty callback; nothing after the call touches this view.
    connect(m_state, &AdminSignInState::done, this, [this] {
        if (m_onDone) {
            m_onDone(); // may delete this view
        }
    });
    // Sets the first-step layout before the view is ever shown.
    render();
}

AdminSignIn::~AdminSignIn() = default;

void AdminSignIn::submit()
{
    // Checked here as well, so pressing Enter while busy does not start a coroutine that would
    // only return at once.
    if (m_state->busy()) {
        return;
    }
    // The empty continuation only ties the task to this view; its outcome reaches the view through
    // the state's signals.
    QCoro::connect(m_state->go(m_user->text(), m_password->text(), m_code->text()), this, [] {});
}

void AdminSignIn::render()
{
    // The second step shows whenever a token is held, and each field's label follows its field so
    // no caption is left without its field.
    const bool second = m_state->mfaToken().has_value();
    for (QLineEdit *edit : {m_user, m_password}) {
        edit->setVisible(!second);
        m_form->labelOf(edit->objectName())->setVisible(!second);
    }
    m_code->setVisible(second);
    m_form->labelOf(m_code->objectName())->setVisible(second);

    // m_codeShown limits the button change and the focus to the first render after the token
    // arrives, not every later change such as a new error.
    if (second && !m_codeShown) {
        m_codeShown = true;
        // setSubmit returns the button now in use, so m_go and its object name are set again.
        m_go = m_form->setSubmit(QStringLiteral("Verify"), QStringLiteral("login"));
        m_go->setObjectName(QStringLiteral("admin-go"));
        // Focus once the field is laid out and shown.
        QTimer::singleShot(0, m_code, [code = QPointer<QLineEdit>(m_code)] {
            if (code) {
                code->setFocus(Qt::OtherFocusReason);
            }
        });
        // Also tried at once, for when the field can already take focus.
        m_code->setFocus(Qt::OtherFocusReason);
    }
    // With no error, the form's error text is cleared.
    m_form->setError(m_state->error().value_or(QString()));
    m_form->setBusy(m_state->busy());
}
