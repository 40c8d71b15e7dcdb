#pragma once

#include "kit/page_stack.h"
#include "views/zoom.h"

#include <QPointer>
#include <QWidget>

// The root view: the placements host around the zoom view around the page stack. It applies
// the dark look once. A language change rebuilds nothing: the window title follows it and every
// open view re-reads its texts, so open pages, typed text, scroll, focus and the zoom stay.
class HubApp final : public QWidget
{
    Q_OBJECT
public:
    explicit HubApp(QWidget *parent = nullptr);

    PageStack *pages() const { return m_pages; }
    KeltoZoom *zoom() const { return m_zoom; }
    KeltoZoomState &zoomState() { return m_zoomState; }

protected:
    void changeEvent(QEvent *event) override;

private:
    KeltoZoomState m_zoomState;
    QPointer<KeltoZoom> m_zoom;
    QPointer<PageStack> m_pages;
};

// The app's start after the platform services are registered: loads the languages and
// builds the root, its first frame already in the saved language.
HubApp *startHubApp();
