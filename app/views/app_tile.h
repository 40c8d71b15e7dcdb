#pragma once

#include "kit/clickable_card.h"
#include "services/apps.h"

class QPainter;
class QRectF;

// One family app as a card: its emoji, its name in bold with its description under it, and at
// the end what a tap does. Pressing it anywhere (mouse, Enter, Space) emits clicked. The home
// screen and the apps page both list apps with it.
class KeltoAppTile final : public ClickableCard
{
    Q_OBJECT
public:
    enum class Ending {
        OpenText,     // "Open" in the accent colour
        OpensOutside, // the "new window" sign: the app opens in the browser
    };
    // `objectPrefix` + the app's id is the tile's view key.
    KeltoAppTile(const KeltoApp &app, Ending ending, const QString &objectPrefix,
                 QWidget *parent = nullptr);

    const KeltoApp &app() const { return m_app; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void readTexts();

    KeltoApp m_app;
    Ending m_ending;
    QString m_about;
    QString m_open;
};

// How a tile looks at a moment, for the one painter of tiles (the card above and the app grid).
struct KeltoAppTileLook
{
    KeltoAppTile::Ending ending = KeltoAppTile::Ending::OpenText;
    QString about;        // the app's description in the shown language
    QString open;         // "Open" in the shown language
    bool lit = false;     // hovered or holding the keyboard focus
    bool focused = false; // draws the focus ring
    bool down = false;
};

// Paints one app tile into `box` (the tile's own rectangle).
void paintKeltoAppTile(QPainter &painter, const QRectF &box, const KeltoApp &app,
                       const KeltoAppTileLook &look);

// The height of a tile, whatever its width.
constexpr int kKeltoAppTileHeight = 84;
