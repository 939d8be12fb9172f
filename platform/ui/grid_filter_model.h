#pragma once
// The view's own sorting and filtering over the grid model: sorting by the
// stored values of one column, filtering on the shown text of columns.
#include <QSortFilterProxyModel>
#include <map>

namespace arven::ui {

class GridModel;

class GridFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit GridFilterModel(GridModel* source, QObject* parent);

    void setColumnFilter(int column, const QString& text);
    void clearFilters();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    GridModel* grid_;
    std::map<int, QString> filters_;
};

}  // namespace arven::ui
