#pragma once

#include "link/kelto_apps.h"

#include <QWidget>

class QVBoxLayout;

// "Your NUVORA apps": the apps by section, two tiles per line from 640 wide.
class HubAppList final : public QWidget
{
    Q_OBJECT
public:
    explicit HubAppList(QWidget *parent = nullptr);

    // Shows these apps (already in order) grouped by section.
    void setApps(const QList<KeltoApp> &apps);
    // Tiles per line for a list this wide.
    static int tilesPerLine(int width);

signals:
    void openRequested(const KeltoApp &app);

private:
    QVBoxLayout *m_sections;
    QList<QString> m_shownIds;
};
