#pragma once

#include "views/app_tile.h"

#include <QAbstractListModel>
#include <QListView>

// The apps of a list, for item views: the app's name is the text, its description (in the shown
// language, read when asked) the tooltip and the accessible description.
class KeltoAppListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KeltoAppListModel(QObject *parent = nullptr);

    void setApps(QList<KeltoApp> apps);
    const KeltoApp &app(int row) const { return m_apps.at(row); }
    // The texts of the shown language changed: every row reads again.
    void retranslate();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<KeltoApp> m_apps;
};

// Apps as tiles in a grid that grows to hold them all: the page around it scrolls, and only the
// tiles on screen are painted, so a catalogue of thousands costs what a screenful costs. One Tab
// stop; the arrows move between tiles; a click, Enter, Return or Space opens the current app.
class KeltoAppGrid final : public QListView
{
    Q_OBJECT
public:
    using ColumnRule = int (*)(int width);
    KeltoAppGrid(KeltoAppTile::Ending ending, ColumnRule columns, QWidget *parent = nullptr);

    void setApps(QList<KeltoApp> apps);
    KeltoAppListModel *apps() const { return m_model; }
    // The tiles per line at the grid's width, and the gap between tiles across and down.
    int columns() const;
    static constexpr int kGap = 8;
    // Where a row's tile is painted (the item's cell minus its share of the gaps).
    QRect tileRect(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void openRequested(const KeltoApp &app);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void arrange();
    int contentHeight() const;
    int cellWidth() const;

    KeltoAppListModel *m_model;
    KeltoAppTile::Ending m_ending;
    ColumnRule m_columns;
};
