/*
 * Builds one expandable help topic card. A clickable header row (icon, title and a two-line
 * summary) toggles the visibility of a details widget beneath it. The constructor leaves every
 * text empty; setTopic fills them and skips the work when neither the topic nor the app language
 * has changed. retranslate rewrites the header, replaces the summary view only when its text
 * differs, and always rebuilds the details through fillDetails, which empties the details column
 * before refilling it.
 */
#include "pages/help/card.h"

#include "kit/clickable_card.h"
#include "kit/labels.h"
#include "kit/theme.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "views/place_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Topic texts come from outside (so plain text) and can be selected and copied.
QLabel *selectableLabel(const QString &text, HudText role)
{
    QLabel *label = hud::plainLabel(role, text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString shownField(const KeltoHelpTopic &topic, const char *key)
{
    // Looks up the topic's field by name and passes it through keltoHelp::shownText before it is
    // shown.
    return keltoHelp::shownText(keltoHelp::text(topic, QString::fromLatin1(key)));
}

} // namespace

KeltoHelpTopicCard::KeltoHelpTopicCard(const QString &key, bool open, QWidget *parent)
    : QFrame(parent), m_open(open), m_header(new ClickableCard), m_icon(hud::emojiLabel({}, 28)),
      m_title(selectableLabel({}, HudText::SmallTitle)), m_headerText(new QVBoxLayout),
      m_details(new QWidget), m_detailsColumn(new QVBoxLayout(m_details))
{
    // The key becomes the object name; fillDetails builds the section headings' names from it,
    // such as "help-x-false-steps".
    setObjectName(key);
    setProperty("hud", QStringLiteral("card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    m_header->setObjectName(key + QStringLiteral("-header"));
    m_header->setClickable(true);
    m_header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_icon->setMinimumWidth(40);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    // The title takes no text interaction, so a press on it reaches the header and toggles the
    // card instead of selecting text.
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_headerText->setSpacing(2);
    m_headerText->addWidget(m_title);
    row->addLayout(m_headerText, 1);
    column->addWidget(m_header);

    // The 60 px left margin lines the details up with the title: 8 px row margin + 40 px icon
    // column + 12 px spacing.
    m_detailsColumn->setContentsMargins(60, 0, 12, 10);
    m_detailsColumn->setSpacing(6);
    column->addWidget(m_details);
    m_details->setVisible(open);
    connect(m_header, &ClickableCard::clicked, this, [this] { setOpen(!m_open); });
}

void KeltoHelpTopicCard::setOpen(bool open)
{
    m_open = open;
    m_details->setVisible(open);
}

void KeltoHelpTopicCard::setTopic(const KeltoHelpTopic &topic)
{
    // The app language is compared too, so the same topic is shown again after the language
    // changes.
    if (topic == m_topic && m_language == appLang().value()) {
        return;
    }
    m_topic = topic;
    retranslate();
}

void KeltoHelpTopicCard::retranslate()
{
    m_language = appLang().value();
    m_icon->setText(keltoHelp::icon(m_topic));
    const QString title = shownField(m_topic, "title");
    m_title->setText(title);
    const QString summary = shownField(m_topic, "summary");
    // The summary is cut to two lines; a new text needs a new view.
    auto *cut = qobject_cast<ElidedText *>(m_summary);
    if (!cut || cut->text() != summary) {
        delete m_summary;
        m_summary = new ElidedText(summary, 2, hudFont(HudText::Body), hud::palette().muted);
        m_headerText->addWidget(m_summary);
    }
    m_header->setAccessibleName(title);
    m_header->setAccessibleDescription(summary);
    // The details are rebuilt on every retranslate, even while the card is closed, so they are
    // current when it opens.
    fillDetails();
}

void KeltoHelpTopicCard::fillDetails()
{
    // Takes every item out of the column, spacers included. A spacer has no widget, so only its
    // layout item is deleted.
    while (QLayoutItem *item = m_detailsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString purpose = shownField(m_topic, "purpose");
    if (!purpose.isEmpty()) {
        m_detailsColumn->addWidget(selectableLabel(purpose, HudText::Body));
    }
    struct Section
    {
        const char *key;
        QString heading;
        bool numbered;
    };
    // The sections come in this fixed order. A section with no lines is skipped together with its
    // heading.
    for (const Section &section : {Section{"steps", rt(QStringLiteral("Steps")), true},
                                   Section{"flow", rt(QStringLiteral("How it works")), false},
                                   Section{"tips", rt(QStringLiteral("Tips")), false}}) {
        const QStringList lines = keltoHelp::texts(m_topic, QString::fromLatin1(section.key));
        if (lines.isEmpty()) {
            continue;
        }
        QLabel *heading = selectableLabel(section.heading, HudText::SmallTitle);
        heading->setObjectName(objectName() + QLatin1Char('-') + QLatin1String(section.key));
        m_detailsColumn->addSpacing(4);
        m_detailsColumn->addWidget(heading);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Steps are numbered from 1 ("1.", "2.", "3." for three lines); flow and tips lines
            // take a bullet.
            const QString lead = section.numbered ? QString::number(i + 1) + QStringLiteral(".")
                                                  : QStringLiteral("•");
            m_detailsColumn->addWidget(selectableLabel(
                lead + QLatin1Char(' ') + keltoHelp::shownText(lines.at(i)), HudText::Body));
        }
    }
}
