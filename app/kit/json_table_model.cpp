/*
 * Table model over a list of JSON objects and a fixed list of column descriptions. Rows are
 * replaced whole through setRows, under a model reset. Cell text is produced only when data()
 * asks, through the column's formatter or reply::textForm. Headers pass through the KitText
 * lookup. On a language change, retranslate() signals that headers and display cells changed, so
 * views fetch them again. hud::jsonTableView builds a view set up for this model.
 */
#include "kit/json_table_model.h"

#include "platform/reply_reader.h"

#include <QHeaderView>
#include <QTableView>

// A null lookup falls back to t, so m_text is never null when headers are drawn.
JsonTableModel::JsonTableModel(QList<JsonColumn> columns, QObject *parent, KitText text)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_text(text ? text : &t)
{
    // The model is no widget, so it hears the language from its notifier.
    connect(&appLang(), &NotifierBase::changed, this, &JsonTableModel::retranslate);
}

// Elements that are not objects are dropped: [{"a":1}, 5, null] gives one row.
void JsonTableModel::setRows(const QJsonArray &rows)
{
    QList<QJsonObject> objects;
    objects.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        if (value.isObject()) {
            objects.append(value.toObject());
        }
    }
    setRows(std::move(objects));
}

void JsonTableModel::setRows(QList<QJsonObject> rows)
{
    // A reset, not row insert or remove signals, so attached views drop their selection and
    // current index.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int JsonTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JsonTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// row and column must be in range. data() checks the index before calling this. A formatter gets
// the raw value, even when it is missing or null, together with the whole row.
QString JsonTableModel::cell(int row, int column) const
{
    const JsonColumn &described = m_columns.at(column);
    const QJsonObject &object = m_rows.at(row);
    const QJsonValue value = object.value(described.key);
    if (described.format) {
        return described.format(value, object);
    }
    // A missing or null member is an empty cell, not the word "null".
    return value.isUndefined() || value.isNull() ? QString() : reply::textForm(value);
}

QVariant JsonTableModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that belong to another model, lie out of range, or have a valid parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(m_columns.at(index.column()).alignment);
    // Gives the member as stored, or an undefined QJsonValue when the row lacks it, with no
    // formatting applied.
    case ValueRole:
        return QVariant::fromValue(m_rows.at(index.row()).value(m_columns.at(index.column()).key));
    case RowRole:
        return QVariant::fromValue(m_rows.at(index.row()));
    default:
        return {};
    }
}

QVariant JsonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return m_text(m_columns.at(section).header);
    }
    if (role == Qt::TextAlignmentRole) {
        return int(m_columns.at(section).alignment);
    }
    return {};
}

// The emptiness guards keep the last index from becoming -1. With 3 columns and 0 rows, for
// example, only the header signal for sections 0 to 2 is sent.
void JsonTableModel::retranslate()
{
    if (!m_columns.isEmpty()) {
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    }
    // Formatters may write words too (a status, a yes or no).
    if (!m_rows.isEmpty() && !m_columns.isEmpty()) {
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole});
    }
}

namespace hud {
QTableView *jsonTableView(JsonTableModel *model, const QString &accessibleName, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setAccessibleName(accessibleName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->setAlternatingRowColors(true);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    // Fixed heights spare the view from measuring rows. Each row is the font height plus 16: a 17
    // px font gives 33 px rows.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 16);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}
} // namespace hud
