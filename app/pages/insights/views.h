#pragma once

#include "kit/palette.h"

#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class QLabel;

// The pieces of the insights list: finding blocks, pillar cards with their figure tiles.
namespace myself {

// A figure tile's change line: "▲ 12%" or "▼ 3.5%", and whether it is good news.
struct ChangeLine
{
    QString text;
    bool good = false;
};

// None when "change" is not a number or is 0.
std::optional<ChangeLine> changeLine(const QJsonObject &tile);
// "alert" red, "watch" amber, anything else green.
HudColor levelColor(const QJsonValue &level);
// The website page a reply names: the platform's address + a path from the server. None for
// anything that is not a plain path, so a reply cannot send the browser to another host.
std::optional<QUrl> webLink(const QJsonValue &path);
// A text field of a reply, fit to show.
QString text(const QJsonObject &object, const QString &name, qsizetype maxChars = 200);
// A list field of a reply: objects only, at most `max` of them.
QList<QJsonObject> objects(const QJsonValue &list, qsizetype max);

} // namespace myself

// One finding: a coloured bar and tint, its level, title and next step, and its three
// buttons (open its page, done, hide for 7 days).
class MyselfFindingBlock final : public QFrame
{
    Q_OBJECT
public:
    explicit MyselfFindingBlock(const QJsonObject &finding, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QLabel *levelView() const { return m_level; }

signals:
    void actRequested(const QString &key, const QString &action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QLabel *m_level;
};

// One figure tile: its label, its figure and the change line.
class MyselfTile final : public QFrame
{
    Q_OBJECT
public:
    explicit MyselfTile(const QJsonObject &tile, QWidget *parent = nullptr);

    // None when the tile shows no change line.
    QLabel *changeView() const { return m_change; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_change = nullptr;
};

// One pillar: its header with the page link, its tiles two to a row and, on "wealth", where
// the money went.
class MyselfPillarCard final : public QFrame
{
    Q_OBJECT
public:
    MyselfPillarCard(const QJsonObject &pillar, const QJsonArray &heads, QWidget *parent = nullptr);

    QList<MyselfTile *> tiles() const { return m_tiles; }
    // The "Where the money went" part; none on other pillars or without heads.
    QWidget *headsView() const { return m_heads; }

private:
    QList<MyselfTile *> m_tiles;
    QWidget *m_heads = nullptr;
};
