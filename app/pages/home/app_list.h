#pragma once

#include "services/apps.h"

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

    // Rows of tiles made before the first frame is on the screen: more than a window shows
    // under the cards. Later sections are made right after it.
    static constexpr int kRowsBeforeFirstFrame = 4;

signals:
    void openRequested(const KeltoApp &app);

private:
    using Section = QPair<KeltoSection, QList<KeltoApp>>;
    void addSection(const Section &section);

    QVBoxLayout *m_sections;
    QList<QString> m_shownIds;
    int m_generation = 0; // of the list shown; sections made late for an older one are dropped
};
