#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QListView>
#include <QString>
#include <functional>

class JsonTableModel;

// The console's long lists (people, stores, orders, codes) on the kit's model: a row is painted
// from its data when it comes into view, never made as widgets, so two thousand rows load and
// scroll as fast as twenty.
namespace admin {

// What one row shows: a leading icon in a colour, the title over the subtitle, and at its end
// a switch, a menu button or two short lines (or nothing). Texts are already translated.
struct RowLook
{
    enum class End { None, Switch, Menu, Lines };

    QString icon;
    QColor iconColor;
    QString title;
    QString subtitle;
    End end = End::None;
    bool on = false;    // the switch's state, as the data has it
    bool usable = true; // a menu with no entries is drawn dimmed and opens nothing
    QString endTop;     // Lines: the upper line
    QString endBottom;  // Lines: the lower line
    QColor endBottomColor;
};

using Looks = std::function<RowLook(const QJsonObject &row)>;

// A list of rows of one look. It is one Tab stop; the arrow keys move between rows. Space,
// Enter and the menu key act on the current row's switch or menu, as a click on them does;
// `act` gets the row and where on the screen a menu for it opens.
class RowList final : public QListView
{
    Q_OBJECT
public:
    using Act = std::function<void(const QJsonObject &row, QPoint menuAt)>;

    RowList(const QString &objectName, QList<QJsonObject> rows, Looks looks, Act act,
            const QString &englishName, QWidget *parent = nullptr);

    void setAct(Act act) { m_act = std::move(act); }
    JsonTableModel *rows() const { return m_model; }
    RowLook look(int row) const;
    // Where the row's switch or menu button is, in the viewport.
    QRect endRect(int row) const;
    // Acts on the row as a press on its switch or menu would.
    void actOn(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    JsonTableModel *m_model;
    Looks m_looks;
    Act m_act;
};

} // namespace admin
