/*
 * Filters rows on exact equality with a column's shown text and sorts by stored values, asking the
 * grid model for both. Filters are kept per column, and each change re-runs filtering at once.
 * Sorting is not dynamic, so edits do not reorder rows until the view sorts again.
 */
#include "platform/ui/grid_filter_model.h"

#include "platform/data/value.h"
#include "platform/ui/grid_model.h"

#include <QDateTime>

namespace arven::ui {

GridFilterModel::GridFilterModel(GridModel* source, QObject* parent) : QSortFilterProxyModel(parent), grid_(source)
{
    setSourceModel(source);
    setSortRole(GridModel::SortRole);
    setDynamicSortFilter(false);
}

void GridFilterModel::setColumnFilter(int column, const QString& text)
{
    // Each column holds one filter, and a second call replaces it. An empty text keeps only the
    // rows whose cell shows nothing.
    filters_[column] = text;
    invalidateFilter();
}

void GridFilterModel::clearFilters()
{
    filters_.clear();
    invalidateFilter();
}

bool GridFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // A row must match every column filter to stay.
    for (const auto& [column, text] : filters_) {
        if (grid_->displayText(sourceRow, column) != text)
            return false;
    }
    return true;
}

bool GridFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (grid_->sortsByText(left.column()))
        return QString::localeAwareCompare(grid_->displayText(left.row(), left.column()),
                                           grid_->displayText(right.row(), right.column())) < 0;
    const QVariant a = grid_->value(left.row(), left.column());
    const QVariant b = grid_->value(right.row(), right.column());
    // Nulls first, as the old grid sorted them.
    if (data::isNull(a) || data::isNull(b))
        return data::isNull(a) && !data::isNull(b);
    // A date on either side makes both compare as dates.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime();
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    // Numbers compare numerically only when neither side is a string, so "10" and "9" held as text
    // sort as text.
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return da < db;
    // Texts as the grid shows them (lookup columns by their shown text).
    return QString::localeAwareCompare(grid_->displayText(left.row(), left.column()),
                                       grid_->displayText(right.row(), right.column())) < 0;
}

}  // namespace arven::ui
