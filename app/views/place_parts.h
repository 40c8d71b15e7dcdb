#pragma once

#include "kit/clickable_card.h"
#include "views/place_views.h"

#include <QHash>
#include <QWidget>

class QVBoxLayout;

// The parts of one placement by its type (image, video, countdown, buttons, cards and slider,
// quote, anything else as plain), for KeltoPlaceItem.
namespace place_parts {

// Space below every shown part.
constexpr int kPartGap = 6;
// Server texts are outside input: longer ones are cut so one item cannot stall the layout.
constexpr int kMaxTextLength = 2000;
// Names and titles (headings, buttons, cards, pictures' names) are cut shorter.
constexpr int kMaxTitleLength = 300;
// And so are its lists: cards in a row and buttons in a button row.
constexpr int kMaxCards = 100;
constexpr int kMaxButtons = 50;

// Adds the item's parts to `column`, one under the other.
void addParts(QVBoxLayout *column, const KeltoPlace &item, bool compact,
              const KeltoPlaceColors &colors);

// How many times the parts' wrapped texts have been laid out to find their lines or height
// (tests count them: layouts ask for sizes far more often than a text needs laying out).
int layoutsForTest();

} // namespace place_parts

// A card of a "cards" or "slider" row: its picture (or icon), title and text; a click, Enter
// or Space opens its link (a card without one is not clickable).
class KeltoPlaceCard final : public ClickableCard
{
    Q_OBJECT
public:
    static constexpr int kWidth = 190;

    KeltoPlaceCard(const KeltoPlace &card, int height, QWidget *parent = nullptr);

    QString link() const { return m_link; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_link;
};

// Text cut to a number of lines, the last one ending in an ellipsis when it does not fit.
class ElidedText final : public QWidget
{
    Q_OBJECT
public:
    ElidedText(const QString &text, int maxLines, const QFont &font, const QColor &color,
               QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The lines as they are drawn at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kMaxElidedChars = 500;

    QStringList linesFor(int width) const;
    QStringList layOut(int width) const;

    QString m_text;
    int m_maxLines;
    QColor m_color;
    // The lines at the few widths asked for, and the hint's width: laid out once each.
    static constexpr int kCachedWidths = 8;
    mutable QHash<int, QStringList> m_lines;
    mutable int m_hintWidth = -1;
};
