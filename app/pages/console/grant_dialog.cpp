/*
 * Builds and runs the form that grants a customer a discount or free access on one app, then turns
 * what was entered into a grant request. GrantForm writes every edit into its GrantChoice, keeping
 * the texts as typed, and render() reshows the parts that depend on that choice. While the dialog
 * is open, grantProblem judges the choice, and grantBody turns an accepted one into the JSON that
 * giveAccess posts. grantDialog reaches the form only through a QPointer, checked before and after
 * the await, so a form destroyed in the meantime yields no choice.
 */
#include "pages/console/grant_dialog.h"

#include "kit/dialogs.h"
#include "kit/flow_layout.h"
#include "kit/hud_button.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "pages/console/rules.h"
#include "pages/console/tabs.h"
#include "platform/clock.h"
#include "platform/i18n.h"
#include "platform/reply_reader.h"
#include "platform/services.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace admin {

namespace {

// The longest grant the date picker can reach from today.
constexpr int kMostDays = 3650;

// A field under its label (and a hint line under it); the label names the field for assistive
// tools and the hint describes it.
QWidget *labelled(const QString &english, QWidget *field, const QString &englishHint = {})
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The label's text is produced by a lambda over the English source, so a language change
    // updates it without rebuilding the form.
    QLabel *label = hud::liveLabel(HudText::MediumLabel, [english] { return t(english); });
    // The buddy lets the label's shortcut move the keyboard focus to the field.
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    // The hint line is added only when a hint was given; the default empty hint adds nothing.
    if (!englishHint.isEmpty()) {
        column->addWidget(
            hud::liveLabel(HudText::BodySmall, [englishHint] { return t(englishHint); }));
    }
    // The accessible name and description are set again on each retranslation, so assistive tools
    // read the current language as well.
    retranslate::bind(field, [field, english, englishHint] {
        field->setAccessibleName(t(english));
        if (!englishHint.isEmpty()) {
            field->setAccessibleDescription(t(englishHint));
        }
    });
    return box;
}

// The field still takes any text: the digits hint only asks input methods for a number pad, and
// the 12-character limit only bounds the length, so wholeNumber must still judge the text.
QLineEdit *numberField(const QString &name, const QString &text)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setMaxLength(12);
    return field;
}

QString dayMonthYear(QDate date)
{
    // The shown form of a date is day first, so the seventh of March is written 07-03 followed by
    // the four-digit year.
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QJsonArray featuresOf(const QJsonObject &apps, const QString &app)
{
    // This is the features list of one app entry in the reply; makeChips builds one chip for each
    // element of it.
    return reply::listOrEmpty(
        reply::objectOrEmpty(apps.value(app)).value(QStringLiteral("features")));
}

} // namespace

std::optional<int> wholeNumber(const QString &text)
{
    // Spaces around the text are dropped first, so " 42 " gives 42; "4 2", "12%", an empty text or
    // a value beyond int all make toInt fail and give none.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QString> grantProblem(const GrantChoice &choice)
{
    // A text that is not a whole number counts as 0, so it fails this range check with the same
    // message as 0 or 101.
    const int discount = wholeNumber(choice.discount).value_or(0);
    if (discount < 1 || discount > 100) {
        return t(QStringLiteral("Discount must be from 1% to 100%."));
    }
    // Days are judged only after the discount passes, so one message shows at a time; "0" or an
    // unreadable text asks for a number, while "4000" is over the limit.
    const int days = wholeNumber(choice.days).value_or(0);
    if (days < 1) {
        return t(QStringLiteral("Enter the number of days."));
    }
    if (days > kMostDays) {
        return t(QStringLiteral("Give from 1 to 3650 days."));
    }
    // Free access to no feature at all would open nothing.
    if (discount == 100 && !choice.wholeApp && choice.features.isEmpty()) {
        return t(QStringLiteral("Choose at least one feature."));
    }
    return std::nullopt;
}

QJsonObject grantBody(const QJsonValue &customerId, const GrantChoice &choice)
{
    const int discount = wholeNumber(choice.discount).value_or(0);
    const QDate starts = choice.starts;
    // The start is sent year first, with the month and day padded to two digits, so month 3 and
    // day 7 become "03" and "07"; the button shows the same date day first.
    const QString startText = QStringLiteral("%1-%2-%3")
                                  .arg(starts.year())
                                  .arg(starts.month(), 2, 10, QLatin1Char('0'))
                                  .arg(starts.day(), 2, 10, QLatin1Char('0'));
    // Any discount below 100, and free access to the whole app, send "all"; only free access to
    // chosen features sends their ids, in the order they were chosen.
    QJsonValue features = QStringLiteral("all");
    if (discount == 100 && !choice.wholeApp) {
        features = QJsonArray::fromStringList(choice.features);
    }
    // The note is trimmed, so a note made only of spaces goes out empty.
    return {{QStringLiteral("customer_id"), customerId},
            {QStringLiteral("app"), choice.app},
            {QStringLiteral("discount_pct"), discount},
            {QStringLiteral("days"), wholeNumber(choice.days).value_or(0)},
            {QStringLiteral("starts"), startText},
            {QStringLiteral("features"), features},
            {QStringLiteral("note"), choice.note.trimmed()}};
}

GrantForm::GrantForm(QJsonObject apps, QDate today, QWidget *parent)
    : QWidget(parent), m_apps(std::move(apps)), m_today(today), m_app(new QComboBox),
      m_discount(numberField(QStringLiteral("grant-discount"), QStringLiteral("100"))),
      m_days(numberField(QStringLiteral("grant-days"), QStringLiteral("30"))),
      m_note(new QLineEdit), m_from(hud::outlinedButton({}, QStringLiteral("calendar_today"))),
      m_scopeBlock(new QWidget), m_scope(new SegmentedButtons), m_chipBox(new QWidget),
      m_chipFlow(new FlowLayout(m_chipBox, 6, 4)),
      m_discountNote(smallText(
          QStringLiteral("A discount lowers their monthly price for the whole app while it lasts."),
          QStringLiteral("grant-discount-note")))
{
    setObjectName(QStringLiteral("admin-grant"));
    setMinimumWidth(440);
    // The choice starts on today and on the first key of the apps object, and the combo box lists
    // the keys in the same order, so the box's index 0 and the choice agree; with no apps,
    // value(0) leaves the id empty.
    m_choice.starts = today;
    m_choice.app = m_apps.keys().value(0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_app->setObjectName(QStringLiteral("grant-app"));
    const QStringList ids = m_apps.keys();
    // Each item carries its app id as data and starts with no text; the retranslate binding below
    // fills in the shown names.
    for (const QString &id : ids) {
        m_app->addItem(QString(), id);
    }
    retranslate::bind(m_app, [this] {
        for (int i = 0; i < m_app->count(); ++i) {
            m_app->setItemText(i, appName(m_apps, m_app->itemData(i).toString()));
        }
    });
    // activated fires on a user pick, and chooseApp then reads the id from the picked item's data.
    connect(m_app, &QComboBox::activated, this, &GrantForm::chooseApp);
    column->addWidget(labelled(QStringLiteral("App"), m_app));
    column->addSpacing(12);
    column->addWidget(
        labelled(QStringLiteral("Discount %"), m_discount, QStringLiteral("100% = free access")));
    // Discount edits re-render because the scope block and the discount note switch on whether the
    // discount is exactly 100.
    connect(m_discount, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_choice.discount = text;
        render();
    });
    column->addSpacing(12);
    column->addWidget(labelled(QStringLiteral("For how many days"), m_days));
    // The days count changes nothing that is shown, so its edits only update the choice.
    connect(m_days, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_choice.days = text; });

    column->addSpacing(8);
    m_from->setObjectName(QStringLiteral("grant-from"));
    // render writes the From button's text, so retranslation re-runs render to put the translated
    // word before the date.
    retranslate::bind(m_from, [this] { render(); });
    connect(m_from, &QPushButton::clicked, this, &GrantForm::pickStart);
    auto *fromRow = new QHBoxLayout;
    fromRow->addWidget(m_from);
    fromRow->addStretch(1);
    column->addLayout(fromRow);

    m_scopeBlock->setObjectName(QStringLiteral("grant-scope-block"));
    auto *scopeColumn = new QVBoxLayout(m_scopeBlock);
    scopeColumn->setContentsMargins(0, 8, 0, 0);
    scopeColumn->setSpacing(8);
    m_scope->setObjectName(QStringLiteral("grant-scope"));
    HudButton *whole = m_scope->addSegment(QStringLiteral("whole"), {});
    whole->setObjectName(QStringLiteral("grant-scope-whole"));
    HudButton *chosen = m_scope->addSegment(QStringLiteral("features"), {});
    chosen->setObjectName(QStringLiteral("grant-scope-features"));
    retranslate::bind(m_scope, [whole, chosen] {
        hud::setButtonText(whole, t(QStringLiteral("Whole app")));
        hud::setButtonText(chosen, t(QStringLiteral("Chosen features")));
    });
    // Picking a segment sets wholeApp and re-renders, which shows the chips only for chosen
    // features.
    connect(m_scope, &SegmentedButtons::selectedChanged, this, [this](const QString &key) {
        m_choice.wholeApp = key == QLatin1String("whole");
        render();
    });
    auto *scopeRow = new QHBoxLayout;
    scopeRow->addWidget(m_scope);
    scopeRow->addStretch(1);
    scopeColumn->addLayout(scopeRow);
    m_chipBox->setObjectName(QStringLiteral("grant-features"));
    scopeColumn->addWidget(m_chipBox);
    column->addWidget(m_scopeBlock);
    m_discountNote->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_discountNote);
    column->addSpacing(12);

    m_note->setObjectName(QStringLiteral("grant-note"));
    m_note->setMaxLength(500);
    connect(m_note, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_choice.note = text; });
    column->addWidget(labelled(QStringLiteral("Note (only you see it)"), m_note));
    column->addSpacing(8);
    column->addWidget(
        smallText(QStringLiteral("You can stop it at any time without giving a reason."),
                  QStringLiteral("grant-stop-note")));
    column->addStretch(1);

    // This builds the chips for the first app, then render sets which blocks show for the opening
    // 100% and whole-app choice.
    makeChips();
    render();
}

void GrantForm::setStart(QDate date)
{
    // An invalid date is ignored, and the previous start stays.
    if (date.isValid()) {
        m_choice.starts = date;
        render();
    }
}

void GrantForm::chooseApp(int index)
{
    // Feature ids belong to one app, so switching apps clears the chosen ones and rebuilds the
    // chips, which start unchecked to match.
    m_choice.app = m_app->itemData(index).toString();
    m_choice.features.clear();
    makeChips();
    render();
}

void GrantForm::makeChips()
{
    // The old chips are deleted before new ones are made, and m_chips is emptied so it keeps no
    // pointer to a deleted chip.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const auto &entry : featuresOf(m_apps, m_choice.app)) {
        const QJsonObject feature = entry.toObject();
        const QString id = textOf(feature, QStringLiteral("id"));
        const QString label = textOf(feature, QStringLiteral("label"));
        auto *chip = new Chip({});
        chip->setObjectName(QStringLiteral("grant-feature"));
        chip->setProperty("feature", id);
        chip->setCheckable(true);
        retranslate::bind(chip, [chip, label] { hud::setButtonText(chip, t(label)); });
        // Removing the id before appending it keeps each id at most once, and turning a chip on
        // puts its id last, so the list stays in the order chosen.
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) {
            m_choice.features.removeAll(id);
            if (on) {
                m_choice.features.append(id);
            }
        });
        m_chipFlow->addWidget(chip);
        m_chips.append(chip);
    }
    // Tab goes in reading order, the chips of the chosen app between the choice and the note.
    QList<QWidget *> order{m_app, m_discount, m_days, m_from};
    // The tab chain is rebuilt on every call because the chips change with the app.
    for (auto *segment : m_scope->findChildren<HudButton *>()) {
        order.append(segment);
    }
    for (HudButton *chip : std::as_const(m_chips)) {
        order.append(chip);
    }
    order.append(m_note);
    // Each widget is chained to the one before it, so four widgets take three setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    }
}

void GrantForm::render()
{
    hud::setButtonText(m_from, t(QStringLiteral("From")) + QStringLiteral(" ") +
                                   dayMonthYear(m_choice.starts));
    // Free access means the discount text parses to exactly 100, so " 100 " counts but "100%" does
    // not.
    const bool free = wholeNumber(m_choice.discount) == 100;
    m_scopeBlock->setVisible(free);
    m_discountNote->setVisible(!free);
    // The chips show only for free access that is limited to chosen features.
    m_chipBox->setVisible(free && !m_choice.wholeApp);
}

void GrantForm::pickStart()
{
    // The picker opens on the current start and is bounded by firstDay and lastDay; a cancelled
    // pick yields none and leaves the start unchanged.
    QCoro::connect(
        dialogs::pickDate(this, t(QStringLiteral("From")), m_choice.starts, firstDay(), lastDay()),
        this, [this](const std::optional<QDate> &date) {
            if (date) {
                setStart(*date);
            }
        });
}

QCoro::Task<std::optional<GrantChoice>> grantDialog(QWidget *from, QJsonObject customer,
                                                    QJsonObject apps)
{
    // With no apps there is nothing to grant, so the dialog is never shown.
    if (apps.isEmpty()) {
        co_return std::nullopt;
    }
    // Today comes from todayInIndia over the services clock and stays fixed for the form's life,
    // so the picker's range does not move while the dialog is open.
    auto *form = new GrantForm(std::move(apps), todayInIndia(services::clock().now()));
    QPointer<GrantForm> kept = form;
    // A refused value keeps the dialog open with what was typed, its problem shown in it.
    const dialogs::Check check = [kept]() -> std::optional<QString> {
        // Once the form is gone, the check reports no problem, so it never blocks the dialog from
        // closing.
        return kept ? grantProblem(kept->choice()) : std::nullopt;
    };
    const QString title = t(QStringLiteral("Give discount / free access")) + QStringLiteral(" — ") +
                          textOf(customer, QStringLiteral("name"));
    const bool yes = co_await dialogs::askWith(from, title, form, &t, QStringLiteral("Save"),
                                               QStringLiteral("Cancel"), check);
    // Cancel, or a form destroyed while waiting, gives no choice; otherwise the form's choice is
    // returned by value.
    if (!yes || !kept) {
        co_return std::nullopt;
    }
    co_return kept->choice();
}

QCoro::Task<> giveAccess(QWidget *from, QJsonObject customer, QJsonObject apps,
                         std::function<void()> reload)
{
    // The calling tab may be destroyed while the dialog is open, so it is held through a QPointer
    // and checked before posting.
    QPointer<QWidget> tab = from;
    const std::optional<GrantChoice> choice = co_await grantDialog(from, customer, std::move(apps));
    if (!choice || !tab) {
        co_return;
    }
    // The customer id goes into the body as it came in the JSON, and act receives the post
    // together with the reload callback and the success message.
    co_await act(tab,
                 post(QStringLiteral("/app-access/grant"),
                      grantBody(customer.value(QStringLiteral("id")), *choice)),
                 std::move(reload), t(QStringLiteral("Saved")));
}

} // namespace admin
