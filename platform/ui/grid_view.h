#pragma once
// The grid table view bound to a data source: columns with editors, the
// options editing / inserting / deleting / auto width, a double-click event,
// sorting by a column and filtering on a column's shown text, and the
// focused row kept in step with the dataset's cursor both ways.
#include "platform/ui/grid_column.h"

#include <QColor>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <vector>

class QSortFilterProxyModel;

namespace arven::data {
class DataSource;
class ClientDataSet;
}  // namespace arven::data

namespace arven::ui {

class GridModel;
class GridFilterModel;

class GridView : public QTableView {
    Q_OBJECT

public:
    GridView(QWidget* parent, const QString& name = {});
    ~GridView() override;

    void setDataSource(data::DataSource* source);
    data::DataSource* DataSource() const;
    data::ClientDataSet* DataSet() const;

    GridColumn* addColumn(const QString& name, const QString& fieldName, const QString& caption = {},
                          int width = 64);
    const std::vector<GridColumn*>& columns() const { return columns_; }
    // Removes every column (a view without persistent columns shows the
    // fields of whatever statement its dataset opens next).
    void clearColumns();
    GridColumn* column(const QString& name) const;
    GridColumn* columnByField(const QString& fieldName) const;

    bool OptionsEditing() const { return editing_; }
    void setOptionsEditing(bool on);
    bool OptionsInserting() const { return inserting_; }
    void setOptionsInserting(bool on) { inserting_ = on; }
    bool OptionsDeleting() const { return deleting_; }
    void setOptionsDeleting(bool on) { deleting_ = on; }
    // Columns fitted to the view's width, in proportion to their widths.
    bool OptionsAutoWidth() const { return autoWidth_; }
    void setOptionsAutoWidth(bool on);

    // Sorting (a column not sortable is refused); nullptr: the dataset's order.
    void sortBy(GridColumn* column, Qt::SortOrder order = Qt::AscendingOrder);
    GridColumn* sortColumn() const;
    // Keeps the rows whose shown text in `column` equals `text`.
    void setColumnFilter(GridColumn* column, const QString& text);
    void clearFilter();

    // The visible columns' captions, left to right.
    QStringList visibleCaptions() const;
    // The rows as shown (sorted and filtered), each cell's shown text for the
    // visible columns left to right.
    std::vector<QStringList> viewRows() const;
    // The focused row in view order (-1 when none).
    int FocusedRowIndex() const;
    // Focuses a row (view order): the dataset moves to it.
    void setFocusedRowIndex(int row);

    // Runs on a double click anywhere in the view.
    std::function<void()> OnDblClick;
    // Custom cell drawing: runs for every cell painted, with the cell's row
    // of the dataset (0-based, as valueAt counts); the handler may set the
    // text and background colours. Colours left invalid keep the view's own;
    // a selected cell keeps the view's selection colours.
    std::function<void(GridColumn& column, int record, QColor& text, QColor& background)> OnCustomDrawCell;

    // --- for the model and the columns ---
    void columnChanged(GridColumn* column);
    void syncFromDataSet();
    GridModel* gridModel() const { return model_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void applyWidths();
    void applyVisibility();
    int firstVisibleColumn() const;

    GridModel* model_;
    GridFilterModel* proxy_;
    std::vector<GridColumn*> columns_;
    bool editing_ = false;
    bool inserting_ = false;
    bool deleting_ = false;
    bool autoWidth_ = false;
    bool syncing_ = false;
    int keepColumn_ = -1;  // the column to focus again after the rows were re-read
};

// The plain database grid of the old platform: Enter moves its selected
// column to the right (the window's key handling asks for that).
class DBGrid : public GridView {
    Q_OBJECT

public:
    using GridView::GridView;
    // Moves to the next visible column, from the last back to the first.
    void selectNextColumn();
};

}  // namespace arven::ui
