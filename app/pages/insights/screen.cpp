/*
 * Builds the "Insights — Myself" page: a sign-in form and an insights list in a stacked widget
 * inside a loader, with reload and sign-out buttons in the title bar. A MyselfScreenState drives
 * it, and each changed signal runs render. Render picks the page and swaps the user name and
 * password for the two-step code while an MFA token is held. It moves the focus and, on the list
 * page, rebuilds the finding blocks and pillar cards when the reply changes. Day choices, finding
 * actions, sign-in and sign-out go back to the state as calls.
 */
#include "pages/insights/screen.h"

#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/loader_view.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/insights/views.h"
#include "platform/i18n.h"
#include "platform/reply_reader.h"
#include "services/client_io.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The days the list can cover; each choice's key ends in its number, such as "myself-days-30".
constexpr int kDayChoices[] = {7, 30, 90};

QString pageTitle()
{
    // Given to the frame as a function, so the title is built from the current language each time
    // it is asked for.
    return QStringLiteral("🙋 ") + t(QStringLiteral("Insights — Myself"));
}

} // namespace

MyselfScreen::MyselfScreen(QWidget *parent)
    : QWidget(parent), m_state(new MyselfScreenState(this)), m_frame(new PageFrame(&pageTitle)),
      m_pages(new QStackedWidget), m_signOut(new QToolButton)
{
    setObjectName(QStringLiteral("myself-screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    m_formPage = buildForm();
    m_pages->addWidget(m_formPage);
    m_list = buildList();
    m_pages->addWidget(m_list);
    // The loader wraps the whole stack, so the form page also sits inside it.
    m_loader = new LoaderView(m_state, m_pages);
    m_frame->setBody(m_loader);

    // The reload button (F5 too) belongs to the list; it sits in the title bar beside sign-out.
    m_frame->addAction(m_loader->reloadButton());
    m_signOut->setObjectName(QStringLiteral("myself-signout"));
    m_signOut->setIcon(icons::icon(QStringLiteral("logout"), hud::palette().accent));
    m_signOut->setIconSize(QSize(20, 20));
    m_signOut->setCursor(Qt::PointingHandCursor);
    m_signOut->setFocusPolicy(Qt::StrongFocus);
    retranslate::bind(m_signOut, [this] {
        m_signOut->setToolTip(t(QStringLiteral("Sign out")));
        m_signOut->setAccessibleName(t(QStringLiteral("Sign out")));
    });
    // Sign-out only asks the state; the page change follows through changed.
    connect(m_signOut, &QToolButton::clicked, this, [this] { m_state->signOut(); });
    m_frame->addAction(m_signOut);

    connect(m_state, &PageState::changed, this, &MyselfScreen::render);
    connect(m_state, &MyselfScreenState::note, this,
            [this](const QString &text) { showNotice(this, clientio::shownText(text)); });
    // After the state has used the credentials, the password and code are cleared; the user name
    // stays.
    connect(m_state, &MyselfScreenState::credentialsUsed, this, [this] {
        m_password->clear();
        m_code->clear();
    });
    // Rendered before start, so the right page and fields show before the state first changes.
    render();
    m_state->start(); // not awaited: it renders through changed()
}

MyselfScreen::~MyselfScreen() = default;

QWidget *MyselfScreen::buildForm()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(12);
    QFrame *box = hud::cardFrame(QStringLiteral("myself-signin"));
    box->setMaximumWidth(560);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(20, 18, 20, 18);
    inner->setSpacing(12);
    inner->addWidget(hud::liveLabel(
        HudText::Body,
        [] {
            return t(
                QStringLiteral("Your own life, pillar by pillar: how the last days went against "
                               "the days before, and one next step for each. Only you see this "
                               "page."));
        },
        QStringLiteral("myself-intro")));
    QLabel *heading = hud::liveLabel(
        HudText::MediumTitle, [] { return t(QStringLiteral("Sign in with your NUVORA account")); },
        QStringLiteral("myself-heading"));
    inner->addWidget(heading);

    // The form's error may be a status text: shownText puts its number into the translation.
    m_form = new HudForm(nullptr, &clientio::shownText);
    m_user = m_form->addLineEdit(QStringLiteral("myself-user"), QStringLiteral("Username"));
    // Caps on typed length: 200 for the user name, 500 for the password, 20 for the code.
    m_user->setMaxLength(200);
    m_password = m_form->addLineEdit(QStringLiteral("myself-pass"), QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(500);
    m_code = m_form->addLineEdit(QStringLiteral("myself-code"), QStringLiteral("Two-step code"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setMaxLength(20);
    BusyButton *go = m_form->setSubmit(QStringLiteral("Sign in"));
    m_form->setErrorUnderButtons(); // read after pressing "Sign in", where the eye is
    go->setObjectName(QStringLiteral("myself-go"));
    connect(m_form, &HudForm::submitted, this, &MyselfScreen::submit);
    inner->addWidget(m_form);

    inner->addWidget(hud::liveLabel(
        HudText::BodySmall,
        [] {
            return t(
                QStringLiteral("This page reads only your own records: money, your pillar "
                               "practices and evening check-ins, health reminders, karma and the "
                               "time manager. Nobody else can open it."));
        },
        QStringLiteral("myself-privacy")));
    // Centred at most 560 wide; no alignment flag, so the wrapped texts get their full height.
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // Stretch 100 against 1 on each side lets the box take nearly all the width until its 560 cap;
    // the two side stretches then share the rest.
    centre->addWidget(box, 100);
    centre->addStretch(1);
    column->addLayout(centre);
    column->addStretch(1);
    return page;
}

QWidget *MyselfScreen::buildList()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("myself-list"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(14);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_days = new SegmentedButtons;
    // One segment per day choice, labelled with the number followed by the translated word "days".
    for (const int days : kDayChoices) {
        const QString key = QStringLiteral("myself-days-%1").arg(days);
        HudButton *choice = m_days->addSegment(key, {});
        choice->setObjectName(key);
        retranslate::bind(choice, [choice, days] {
            hud::setButtonText(choice, QString::number(days) + QLatin1Char(' ') +
                                           t(QStringLiteral("days")));
        });
    }
    connect(m_days, &SegmentedButtons::selectedChanged, this, [this](const QString &key) {
        // The number is taken after the last '-', so "myself-days-90" gives 90.
        const int days = key.section(QLatin1Char('-'), -1).toInt();
        // Skipped when equal, so the selection set back from the state in renderInsights does not
        // call chooseDays again.
        if (days != m_state->days()) {
            m_state->chooseDays(days);
        }
    });
    top->addWidget(m_days);
    m_name = hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("myself-name"));
    // No wrap, with stretch 1: the name takes the row's leftover width on one line.
    m_name->setWordWrap(false);
    top->addWidget(m_name, 1);
    column->addLayout(top);

    m_error = hud::errorLabel(HudText::Body, QStringLiteral("myself-error"));
    retranslate::bind(m_error, [this] {
        // An empty error is left alone on a language change; renderInsights sets the text whenever
        // the error changes.
        if (!m_state->error().isEmpty()) {
            m_error->setText(clientio::shownText(m_state->error()));
        }
    });
    column->addWidget(m_error);

    // Shown only while the reply's "used" value is not true.
    QFrame *unused = hud::cardFrame(QStringLiteral("myself-unused"));
    auto *unusedColumn = new QVBoxLayout(unused);
    unusedColumn->setContentsMargins(16, 14, 16, 14);
    unusedColumn->addWidget(hud::liveLabel(
        HudText::Body,
        [] {
            return QStringLiteral("🌱 ") +
                   t(QStringLiteral("Nothing to read yet. Record your income and spends, add a "
                                    "practice or two in the health, relationship and spirituality "
                                    "pillars, and check in each evening — this page then shows how "
                                    "you are doing."));
        },
        QStringLiteral("myself-unused-text")));
    m_unused = unused;
    column->addWidget(unused);

    QFrame *attention = hud::cardFrame(QStringLiteral("myself-attention"));
    auto *attentionColumn = new QVBoxLayout(attention);
    attentionColumn->setContentsMargins(16, 14, 16, 14);
    attentionColumn->setSpacing(10);
    QLabel *heading = hud::liveLabel(
        HudText::MediumTitle, [] { return u"🔎 "_s + t(QStringLiteral("What needs attention")); },
        QStringLiteral("myself-attention-title"));
    attentionColumn->addWidget(heading);
    m_nothing = hud::liveLabel(
        HudText::Body,
        [] { return u"✅ "_s + t(QStringLiteral("Nothing needs attention right now.")); },
        QStringLiteral("myself-nothing"));
    attentionColumn->addWidget(m_nothing);
    // Findings go into their own column inside the attention card, under the "nothing" line.
    m_findingColumn = new QVBoxLayout;
    m_findingColumn->setSpacing(8);
    attentionColumn->addLayout(m_findingColumn);
    column->addWidget(attention);

    m_pillarColumn = new QVBoxLayout;
    m_pillarColumn->setSpacing(14);
    column->addLayout(m_pillarColumn);
    column->addStretch(1);
    return page;
}

void MyselfScreen::render()
{
    // The list is shown only when the state has insights to show; otherwise the sign-in form is.
    const bool listShown = m_state->showsInsights();
    m_pages->setCurrentWidget(listShown ? m_list : m_formPage);
    m_signOut->setVisible(m_state->isSignedIn());
    m_loader->reloadButton()->setVisible(listShown);

    // The form: the code step replaces the user name and password.
    const bool codeStep = m_state->mfaToken().has_value();
    // True only on the first render of the code step, while the code field is still hidden from
    // the render before.
    const bool enteringCode = codeStep && m_code->isHidden();
    for (const QString &key : {QStringLiteral("myself-user"), QStringLiteral("myself-pass")}) {
        m_form->field(key)->setVisible(!codeStep);
        m_form->labelOf(key)->setVisible(!codeStep);
    }
    m_code->setVisible(codeStep);
    m_form->labelOf(QStringLiteral("myself-code"))->setVisible(codeStep);
    // Whenever the form (or its code step) appears its first field takes the focus, so what
    // is typed lands there. Next turn: opening the page focuses the page after building it.
    const bool formShown = m_formPage->isVisibleTo(this);
    // Focus moves when the form has just appeared or the code step has just begun, not on every
    // render.
    if (formShown && (!m_formShown || enteringCode)) {
        QLineEdit *first = codeStep ? m_code : m_user;
        // Deferred to the next event-loop turn, after the page is laid out and shown; the field is
        // checked again in case it was hidden since.
        QTimer::singleShot(0, first, [first] {
            if (first->isVisibleTo(first->window())) {
                first->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    m_formShown = formShown;
    m_form->setBusy(m_state->isBusy());
    // The state's error goes to the form only on the form page; the list page shows it in m_error.
    m_form->setError(listShown ? QString() : m_state->error());

    if (listShown) {
        renderInsights();
    }
}

void MyselfScreen::renderInsights()
{
    const QJsonObject &data = *m_state->data();
    m_days->setSelected(QStringLiteral("myself-days-%1").arg(m_state->days()));
    const QString name = myself::text(data, QStringLiteral("name"), 80);
    // Prefixed with "· " only when there is a name, so an empty name leaves the label blank.
    m_name->setText(name.isEmpty() ? QString() : QStringLiteral("· ") + name);
    // The error holds an English key or the server's text; both go through the lookup.
    const QString error = m_state->error();
    m_error->setVisible(!error.isEmpty());
    m_error->setText(error.isEmpty() ? QString() : clientio::shownText(error));
    m_unused->setVisible(!reply::isTrue(data.value(QStringLiteral("used"))));

    if (m_shownData == data) {
        return; // the same reply: the blocks on show stay, with their focus
    }
    m_shownData = data;
    // A new reply replaces every finding block, pillar card and "more" line; their layouts drop
    // them on deletion.
    qDeleteAll(m_findings);
    m_findings.clear();
    qDeleteAll(m_pillars);
    m_pillars.clear();
    delete m_moreFindings;
    delete m_morePillars;
    qsizetype more = 0;
    // Findings are capped at kMaxFindings; objects sets `more`, which is handed to moreLine for
    // the line under them.
    const QList<QJsonObject> findings =
        myself::objects(data.value(QStringLiteral("findings")), myself::kMaxFindings, &more);
    for (const QJsonObject &finding : findings) {
        auto *block = new MyselfFindingBlock(finding);
        connect(block, &MyselfFindingBlock::actRequested, this,
                [this](const QString &key, const QString &action) { m_state->act(key, action); });
        m_findingColumn->addWidget(block);
        m_findings.append(block);
    }
    // The "nothing needs attention" line shows only when the reply gave no findings.
    m_nothing->setVisible(m_findings.isEmpty());
    m_moreFindings = myself::moreLine(more);
    m_findingColumn->addWidget(m_moreFindings);
    const QJsonArray heads = reply::listOrEmpty(data.value(QStringLiteral("heads")));
    // The same `more` is set again for the pillars, capped at kMaxPillars.
    const QList<QJsonObject> pillars =
        myself::objects(data.value(QStringLiteral("pillars")), myself::kMaxPillars, &more);
    for (const QJsonObject &pillar : pillars) {
        // Every pillar card gets the same "heads" array, or an empty one when the reply has none.
        auto *card = new MyselfPillarCard(pillar, heads);
        m_pillarColumn->addWidget(card);
        m_pillars.append(card);
    }
    m_morePillars = myself::moreLine(more);
    m_pillarColumn->addWidget(m_morePillars);
}

void MyselfScreen::submit()
{
    // All three texts are passed whichever fields are shown; the code step hides the user name and
    // password but leaves the user name's text in place.
    m_state->signIn(m_user->text(), m_password->text(), m_code->text());
}
