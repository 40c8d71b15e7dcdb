/*
 * Shows the apps grouped into sections, one box per section holding a header and a tile grid,
 * under a translated heading. setApps rebuilds the sections only when the apps' ids, names or
 * sections differ from the last call. It makes the first sections at once and hands the rest to
 * run after the first frame, tagged with a generation so that a later setApps discards them. Each
 * grid's open requests are passed on through this widget's openRequested.
 */
#include "pages/home/app_list.h"

#include "kit/accessibility.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "platform/i18n.h"
#include "platform/lifecycle.h"
#include "platform/link_text.h"
#include "views/app_grid.h"
#include "views/section_header.h"

#include <QLabel>
#include <QVBoxLayout>

HubAppList::HubAppList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hub-apps"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *heading = new QLabel;
    heading->setObjectName(QStringLiteral("hub-apps-title"));
    hud::setTextStyle(heading, HudText::LargeTitle);
    accessibility::markHeading(heading);
    retranslate::bind(heading,
                      [heading] { heading->setText(t(QStringLiteral("Your NUVORA apps"))); });
    column->addWidget(heading);
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(16);
    column->addLayout(m_sections);
}

int HubAppList::tilesPerLine(int width)
{
    // A list 640 wide gets two tiles per line; one 639 wide gets one.
    return width >= 640 ? 2 : 1;
}

void HubAppList::setApps(const QList<KeltoApp> &apps)
{
    QList<QString> ids;
    for (const KeltoApp &app : apps) {
        // Name and section are part of the key, so a rename or a move to another section rebuilds
        // the list too.
        ids.append(app.id + u'\n' + app.name + u'\n' + app.section);
    }
    if (ids == m_shownIds) {
        return; // the same list again: keep the grids (and the focus in one of them)
    }
    m_shownIds = ids;
    // Bumped before clearing, so a deferred batch from the previous list sees a mismatch and adds
    // nothing.
    ++m_generation;
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Section> sections = keltoBySection(apps);
    qsizetype made = 0;
    for (int rows = 0; made < sections.size() && rows < kRowsBeforeFirstFrame; ++made) {
        addSection(sections.at(made));
        // Rows assume two tiles per line, plus one for an odd count. Sections of 3, 2 and 5 apps
        // count 2, 1 and 3 rows, so all three are made (the limit is checked before each) and a
        // fourth waits for the frame.
        rows += int(sections.at(made).second.size() + 1) / 2;
    }
    if (made == sections.size()) {
        return;
    }
    // With no first frame to wait for (it is on the screen already) this runs at once.
    lifecycle::afterFirstFrame(
        [this, rest = sections.mid(made), generation = m_generation] {
            if (generation != m_generation) {
                return;
            }
            for (const Section &section : rest) {
                addSection(section);
            }
        },
        this);
}

void HubAppList::addSection(const Section &section)
{
    const auto &[info, group] = section;
    // Made inside their parents, so each is styled once.
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("hub-section-") + info.id);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new KeltoSectionHeader(info, int(group.size()), box));
    auto *grid = new KeltoAppGrid(KeltoAppTile::Ending::OpenText, &HubAppList::tilesPerLine, box);
    grid->setObjectName(QStringLiteral("hub-apps-") + info.id);
    const QString titleKey = info.title;
    retranslate::bind(grid, [grid, titleKey] { grid->setAccessibleName(rt(titleKey)); });
    grid->setApps(group);
    connect(grid, &KeltoAppGrid::openRequested, this, &HubAppList::openRequested);
    column->addWidget(grid);
    m_sections->addWidget(box);
}
