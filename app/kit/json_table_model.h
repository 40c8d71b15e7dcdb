#pragma once

#include "kit/kit_text.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <functional>

class QTableView;

// One column of a JsonTableModel: the member it shows, its English header and how a value
// is written (the value's text form when no formatter is given).
struct JsonColumn
{
    using Format = std::function<QString(const QJsonValue &value, const QJsonObject &row)>;

    QString key;
    QString header; // English; shown through the model's lookup
    Format format;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Rows of decoded JSON objects under column descriptions, for a QTableView or QListView. Cells are
// written only when a view asks for them, so long lists cost what is on screen. The headers
// follow the language: they are looked up again whenever it changes.
class JsonTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The cell's value as received (a QJsonValue), for sorting and for pages.
    static constexpr int ValueRole = Qt::UserRole + 1;
    // The whole row (a QJsonObject).
    static constexpr int RowRole = Qt::UserRole + 2;

    explicit JsonTableModel(QList<JsonColumn> columns, QObject *parent = nullptr,
                            KitText text = &t);

    // Replaces every row; elements of `rows` that are not objects are skipped.
    void setRows(const QJsonArray &rows);
    void setRows(QList<QJsonObject> rows);
    const QJsonObject &row(int index) const { return m_rows.at(index); }
    const QList<QJsonObject> &rows() const { return m_rows; }
    const QList<JsonColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString cell(int row, int column) const;
    void retranslate();

    QList<JsonColumn> m_columns;
    QList<QJsonObject> m_rows;
    KitText m_text;
};

namespace hud {
// A table view in the look for a JsonTableModel: whole-row selection, fixed row heights and
// no per-row measuring (which would read every row before the first frame), named for
// assistive tools by `accessibleName`.
QTableView *jsonTableView(JsonTableModel *model, const QString &accessibleName,
                          QWidget *parent = nullptr);
} // namespace hud
