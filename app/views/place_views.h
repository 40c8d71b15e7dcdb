#pragma once

#include "services/places.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <optional>

class LazyLine;

// The colour rule of server colours: exactly "#RRGGBB" (not trimmed) is an opaque colour,
// anything else is none.
std::optional<QColor> keltoPlaceColor(const QString &text);

// How one item is coloured.
struct KeltoPlaceColors
{
    std::optional<QColor> from; // "bg1": the item has a background only with it
    std::optional<QColor> to;   // "bg2": the gradient's right end, only with a background
    // Titles, texts, the countdown and the close icon: "color" (white when that is no
    // colour) over a background, the theme's text colour on the plain surface.
    QColor foreground;

    bool hasBackground() const { return from.has_value(); }
};

KeltoPlaceColors keltoPlaceColors(const KeltoPlace &item);

// One placement: its parts one under the other and a close button at the top right, on the
// item's background. Compact in a strip, full in the pop-up.
class KeltoPlaceItem final : public QFrame
{
    Q_OBJECT
public:
    KeltoPlaceItem(const KeltoPlace &item, bool compact, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    bool isCompact() const { return m_compact; }
    const KeltoPlaceColors &colors() const { return m_colors; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    bool m_compact;
    KeltoPlaceColors m_colors;
};

// The top or bottom strip: a raised panel (elevation 2: a tinted surface and a soft shadow
// falling on the page) of compact items, as high as they are up to the cap its host gives it,
// scrolling beyond that.
class KeltoPlaceStrip final : public QScrollArea
{
    Q_OBJECT
public:
    enum class Edge { Top, Bottom };
    // The most of the window's height one strip may take (its host may give it less).
    static constexpr qreal kMaxShare = 0.3;
    // A list is outside input: a strip shows this many items at most.
    static constexpr int kMaxItems = 50;
    // How far the shadow reaches onto the page.
    static constexpr int kShadowReach = 6;

    KeltoPlaceStrip(Edge edge, const QList<KeltoPlace> &items, QWidget *parent = nullptr);
    ~KeltoPlaceStrip() override;

    // Sizes the strip to its content, but no more than its share of the window's height.
    void fitTo(int windowHeight);
    // Sizes the strip to its content, but no higher than `cap` pixels.
    void fitToCap(int cap);
    // The height that shows every item made so far, frame included.
    int wantedHeight() const;

    Edge edge() const { return m_edge; }
    // How many items it shows (made as they come into view).
    int itemCount() const;
    // The shadow: a sibling just under the strip in the stacking order, over the page's edge.
    QWidget *shadow() const { return m_shadow; }

signals:
    // The content grew or shrank (a picture arrived, the width changed): the host shares the
    // room again.
    void wantedHeightChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refit();
    void placeShadow();

    // Before the host says the cap, a common window's share.
    static constexpr int kFirstCap = int(720 * kMaxShare);

    Edge m_edge;
    LazyLine *m_items;
    int m_cap = -1; // none given yet
    int m_lastWanted = -1;
    bool m_fitting = false;
    QPointer<QWidget> m_shadow;
};

// The pop-up: a dim layer over the whole window with one item, in full, in a panel at its
// middle. Clicks on the layer do nothing; the item's close button or Escape removes it.
class KeltoPlacePopup final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPanelWidth = 520;
    static constexpr int kEdge = 18;
    static constexpr qreal kDim = 0.54;

    explicit KeltoPlacePopup(const KeltoPlace &item, QWidget *parent = nullptr);

    QWidget *panel() const { return m_panel; }
    KeltoPlaceItem *item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Escape closes the pop-up, as its close button does.
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePanel();

    QFrame *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    KeltoPlaceItem *m_item = nullptr;
};
