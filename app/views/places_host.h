#pragma once

#include "services/places.h"
#include "views/place_views.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// Surrounds the app's content with the server's placements: a strip above it, a strip below
// it, and one pop-up over the whole window at a time (the next one once it is closed). The
// content stays in place while the placements come and go, and keeps at least kPageShare of
// the height: the strips share the rest and scroll beyond it. Creating a host starts the
// placement store.
class KeltoPlacesHost final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kPageShare = 0.6;

    explicit KeltoPlacesHost(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    KeltoPlaceStrip *topStrip() const { return m_top; }
    KeltoPlaceStrip *bottomStrip() const { return m_bottom; }
    KeltoPlacePopup *popup() const { return m_popup; }

protected:
    // Tab and Shift+Tab go round the top strip, the page and the bottom strip in reading
    // order, or round the pop-up alone while it is up.
    bool focusNextPrevChild(bool next) override;
    // The focus given to the host (the window became active) goes on to the pop-up while it
    // is up, else to the content.
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Gives each strip its share of the room the page leaves, and keeps notices above the
    // bottom strip.
    void fitStrips();
    // The Tab stops of the top strip, the content and the bottom strip, in reading order.
    QList<QWidget *> pageAndStripStops() const;
    void replaceStrip(QPointer<KeltoPlaceStrip> &strip, QList<KeltoPlace> &shown,
                      const QList<KeltoPlace> &items, bool top);

    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
    QPointer<KeltoPlaceStrip> m_top;
    QPointer<KeltoPlaceStrip> m_bottom;
    QPointer<KeltoPlacePopup> m_popup;
    // What is on screen, so an unchanged list does not rebuild (and flicker).
    QList<KeltoPlace> m_shownTop;
    QList<KeltoPlace> m_shownBottom;
    std::optional<KeltoPlace> m_shownPopup;
    // Where the focus was when the pop-up took it; it goes back there when the pop-up goes.
    QPointer<QWidget> m_focusBeforePopup;
};
