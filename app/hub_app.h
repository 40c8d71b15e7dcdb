#pragma once

#include <QPointer>
#include <QWidget>

#include "page_stack.h"

// The root view. It holds no state of its own: on every language change it rebuilds the
// window title and the whole page stack, so every page reads in the new language.
class HubApp final : public QWidget
{
    Q_OBJECT
public:
    explicit HubApp(QWidget *parent = nullptr);

    PageStack *pages() const { return m_pages; }

private:
    void rebuild();

    QPointer<PageStack> m_pages;
};

// The app's start after the platform services are registered: loads the languages and
// builds the root, its first frame already in the saved language.
HubApp *startHubApp();
