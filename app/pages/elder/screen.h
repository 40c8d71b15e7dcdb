#pragma once

#include "pages/elder/screen_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class Chip;
class ElderBreathCard;
class ElderFamilyCard;
class ElderHelpCard;
class ElderTile;
class HudButton;
class HudPanel;
class PageFrame;
class QComboBox;
class QLabel;
class QPropertyAnimation;
class QToolButton;
class ResponsiveGrid;

// Elder mode: one large-print column with the greeting and the day's panchang, the text size,
// reading aloud, ten big tiles, the emergency card, a breathing exercise and the family list.
// Pushed over the home screen; back returns there.
class ElderScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ElderScreen(QWidget *parent = nullptr);

    ElderScreenState &state() { return m_state; }
    PageFrame *frame() const { return m_frame; }
    QList<ElderTile *> tiles() const { return m_tiles; }
    ElderHelpCard *helpCard() const { return m_help; }
    ElderBreathCard *breathCard() const { return m_breath; }
    ElderFamilyCard *familyCard() const { return m_family; }
    ResponsiveGrid *tileGrid() const { return m_grid; }

    // Four tile columns from this screen width, two below it.
    static constexpr int kFourColumnsWidth = 700;
    static constexpr int kScrollMs = 400;

    // Scrolls `card` to the top of the view over kScrollMs; nothing when it is not laid out.
    void scrollToCard(QWidget *card);
    // The add dialog, then the new member or the note "Enter a name and a phone number".
    QCoro::Task<> addPerson();

private:
    QWidget *buildBody();
    QWidget *buildGreeting();
    QWidget *buildControls();
    QWidget *buildTiles();
    void render();
    void renderCities();
    void retranslate();
    void chainTabOrder();
    void runTile(const ElderTileEntry &tile);

    ElderScreenState m_state;
    PageFrame *m_frame = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_namaste = nullptr;
    QLabel *m_panchangLine = nullptr;
    QLabel *m_sunLine = nullptr;
    QLabel *m_cityLabel = nullptr;
    QComboBox *m_city = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QList<Chip *> m_sizes;
    HudButton *m_read = nullptr;
    QToolButton *m_stop = nullptr;
    ResponsiveGrid *m_grid = nullptr;
    QList<ElderTile *> m_tiles;
    ElderHelpCard *m_help = nullptr;
    ElderBreathCard *m_breath = nullptr;
    ElderFamilyCard *m_family = nullptr;
    QPointer<QPropertyAnimation> m_scroll;
    QStringList m_shownCities;
    QString m_shownCity;
};
