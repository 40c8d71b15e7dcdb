/*
 * Builds the heading shown above one group of apps: a row with the section's emoji, its title and
 * a count pill, and the section's description under it. The pill is a small local widget that
 * paints itself with the accent colours. The constructor lays the pieces out, then fills them
 * through setCount and retranslate. A language change runs retranslate again, so the title and
 * description follow the current language while the count stays as set.
 */
#include "views/section_header.h"

#include "kit/accessibility.h"
#include "kit/labels.h"
#include "kit/palette.h"
#include "kit/theme.h"
#include "platform/link_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kEmojiSize = 20;
constexpr int kPillTextSize = 12;
constexpr int kPillRadius = 10;
// The description lines up with the title, past the emoji.
constexpr int kDescriptionIndent = 28;

// The count, on the accent. The look has no container colours, so the pill takes the accent
// and the text colour meant for it.
class CountPill final : public QWidget
{
public:
    // The fixed size policy keeps the pill at its sizeHint; the title, not the pill, takes the
    // row's spare width.
    CountPill()
    {
        QFont f = font();
        f.setPixelSize(kPillTextSize);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The text is painted rather than held by a label, so it is also set as the accessible name;
    // updateGeometry is needed because the width depends on the text.
    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }

    // Font height plus 4 gives the height, and the width is never less than that. With a height of
    // 20 and "7" 7 px wide, 7 + 16 = 23, so the pill is 23 × 20; a single digit stays near round.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int height = metrics.height() + 4;
        return {qMax(height, metrics.horizontalAdvance(m_text) + 16), height};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const HudPalette &p = hud::palette();
        // Capping the radius at half the height keeps the ends fully round. At a height of 20 the
        // radius is 10; at 16 it is 8.
        const qreal radius = qMin<qreal>(kPillRadius, height() / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.accent);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(p.onAccent);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

KeltoSectionHeader::KeltoSectionHeader(const KeltoSection &section, int count, QWidget *parent)
    : QWidget(parent), m_section(section), m_count(count), m_title(new QLabel),
      m_description(new WrappedLabel), m_pill(new CountPill)
{
    // The section id goes into the object name, so each header on a page has its own name.
    setObjectName(QStringLiteral("kelto-section-") + section.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QLabel *emoji =
        hud::emojiLabel(section.emoji, kEmojiSize, QStringLiteral("kelto-section-emoji"));
    // The emoji is only decoration; the title below is the heading.
    accessibility::markDecorative(emoji);
    row->addWidget(emoji);

    m_title->setObjectName(QStringLiteral("kelto-section-title"));
    m_title->setTextFormat(Qt::PlainText);
    hud::setTextStyle(m_title, HudText::MediumTitle);
    accessibility::markHeading(m_title);
    // Stretch 1 on the title pushes the pill to the right end of the row.
    row->addWidget(m_title, 1);
    m_pill->setObjectName(QStringLiteral("kelto-section-count"));
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_description->setObjectName(QStringLiteral("kelto-section-description"));
    m_description->setTextFormat(Qt::PlainText);
    hud::setTextStyle(m_description, HudText::BodySmall);
    // 28 is the emoji's 20 plus the row's 8 of spacing, which lines the description up with the
    // title.
    m_description->setContentsMargins(kDescriptionIndent, 0, 0, 0);
    column->addWidget(m_description);

    setCount(count);
    retranslate();
}

void KeltoSectionHeader::setCount(int count)
{
    m_count = count;
    // This cast holds because the constructor always creates m_pill as a CountPill.
    static_cast<CountPill *>(m_pill)->setText(QString::number(count));
}

void KeltoSectionHeader::retranslate()
{
    m_title->setText(rt(m_section.title));
    m_description->setText(rt(m_section.description));
    // The empty check is on the section's own description, so an absent description leaves no
    // blank line.
    m_description->setHidden(m_section.description.isEmpty());
}

void KeltoSectionHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
