#pragma once

#include "link/kelto_zoom.h"
#include "page_stack.h"

#include <QPointer>
#include <QWidget>

// The root view: the placements host around the zoom view around the page stack. It applies
// the dark look once, and on every language change rebuilds the window title and everything
// below it, so every page reads in the new language. The zoom state is the root's own and
// outlives those rebuilds.
class HubApp final : public QWidget
{
    Q_OBJECT
public:
    explicit HubApp(QWidget *parent = nullptr);

    PageStack *pages() const { return m_pages; }
    KeltoZoom *zoom() const { return m_zoom; }
    KeltoZoomState &zoomState() { return m_zoomState; }

private:
    void rebuild();

    KeltoZoomState m_zoomState;
    QPointer<QWidget> m_root;
    QPointer<KeltoZoom> m_zoom;
    QPointer<PageStack> m_pages;
};

// The app's start after the platform services are registered: loads the languages and
// builds the root, its first frame already in the saved language.
HubApp *startHubApp();
