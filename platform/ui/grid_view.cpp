/*
 * Implements the grid view over a GridModel wrapped in a GridFilterModel proxy. The view shows
 * proxy rows, while dataset positions and cell texts use source rows, so every hand-off maps
 * between the two. A column's index in columns_ is also its model column, and each column change
 * goes to the model and then re-applies visibility and widths. The focused row and the dataset
 * cursor follow each other: syncFromDataSet moves the selection to recNo, currentChanged moves
 * recNo to the selected row, and syncing_ keeps each from re-entering the other.
 */
#include "platform/ui/grid_view.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_delegate.h"
#include "platform/ui/grid_filter_model.h"
#include "platform/ui/grid_model.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace arven::ui {

GridView::GridView(QWidget* parent, const QString& name) : QTableView(parent)
{
    setObjectName(name);
    model_ = new GridModel(this);
    proxy_ = new GridFilterModel(model_, this);
    setModel(proxy_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    // Header clicks toggle the order: ascending first, descending when the same column is already
    // sorted ascending, and ascending again after that.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        GridColumn* col = columns_.at(section);
        if (!col->Sortable())
            return;
        const bool again = sortColumn() == col && horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
        // Runs under invoke, so an error from the sort is shown to the operator and not thrown out
        // of the signal.
        invoke([&] { sortBy(col, again ? Qt::DescendingOrder : Qt::AscendingOrder); });
    });
}

GridView::~GridView() = default;

void GridView::setDataSource(data::DataSource* source)
{
    // A new source re-applies visibility and widths, then moves the selection to the dataset's
    // current record.
    model_->setDataSource(source);
    applyVisibility();
    applyWidths();
    syncFromDataSet();
}

data::DataSource* GridView::DataSource() const
{
    return model_->dataSource();
}

data::ClientDataSet* GridView::DataSet() const
{
    return model_->dataSet();
}

GridColumn* GridView::addColumn(const QString& name, const QString& fieldName, const QString& caption, int width)
{
    auto* col = new GridColumn(this, name, fieldName, caption, width);
    columns_.push_back(col);
    model_->columnsChanged();
    applyVisibility();
    applyWidths();
    return col;
}

void GridView::clearColumns()
{
    std::vector<GridColumn*> old;
    // The vector is emptied and the model notified before any column is deleted.
    old.swap(columns_);
    model_->columnsChanged();
    for (GridColumn* c : old)
        delete c;
}

GridColumn* GridView::column(const QString& name) const
{
    for (GridColumn* c : columns_) {
        if (c->objectName() == name)
            return c;
    }
    return nullptr;
}

GridColumn* GridView::columnByField(const QString& fieldName) const
{
    for (GridColumn* c : columns_) {
        // Field names compare without regard to case, while column() compares object names
        // exactly; on duplicates the first column wins.
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void GridView::setOptionsEditing(bool on)
{
    editing_ = on;
    // With editing on, an editor opens on a double click, a click on the selected cell, the edit
    // key or any typed key; with it off, nothing opens one.
    setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed)
                       : QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

void GridView::setOptionsAutoWidth(bool on)
{
    autoWidth_ = on;
    // Stretching of the last section is turned off either way, so applyWidths alone decides the
    // widths.
    horizontalHeader()->setStretchLastSection(false);
    applyWidths();
}

void GridView::columnChanged(GridColumn* column)
{
    const auto it = std::find(columns_.begin(), columns_.end(), column);
    if (it == columns_.end())
        return;
    // A column not in this view is ignored; its index in columns_ is the model column passed on.
    model_->columnChanged(static_cast<int>(it - columns_.begin()));
    applyVisibility();
    applyWidths();
}

void GridView::applyVisibility()
{
    // Index c in columns_ is the view's logical column.
    for (size_t c = 0; c < columns_.size(); ++c)
        setColumnHidden(static_cast<int>(c), !columns_[c]->Visible());
}

// With auto width off, visible columns get their declared widths. With it on, each gets its share
// of the viewport: widths 64 and 128 in a 300-wide viewport give 64*300/192 = 100 and 128*300/192
// = 200.
void GridView::applyWidths()
{
    int total = 0;
    for (GridColumn* c : columns_) {
        if (c->Visible())
            total += c->Width();
    }
    const int available = viewport()->width();
    int used = 0;
    int lastVisible = -1;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (!columns_[c]->Visible())
            continue;
        int w = columns_[c]->Width();
        // The declared width is kept when no visible column has width or the viewport has no width
        // yet.
        if (autoWidth_ && total > 0 && available > 0)
            w = columns_[c]->Width() * available / total;
        setColumnWidth(static_cast<int>(c), w);
        used += w;
        lastVisible = static_cast<int>(c);
    }
    // The rounding remainder goes to the last column so the row fills the view.
    if (autoWidth_ && lastVisible >= 0 && available > used)
        setColumnWidth(lastVisible, columnWidth(lastVisible) + available - used);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only auto width depends on the viewport's width.
    if (autoWidth_)
        applyWidths();
}

void GridView::sortBy(GridColumn* column, Qt::SortOrder order)
{
    if (!column) {
        // Column -1 asks the proxy for no sort at all.
        proxy_->sort(-1);
        horizontalHeader()->setSortIndicatorShown(false);
        syncFromDataSet();
        return;
    }
    if (!column->Sortable())
        return;
    // The column's position in columns_ is the model column the proxy sorts on.
    const int c = static_cast<int>(std::find(columns_.begin(), columns_.end(), column) - columns_.begin());
    proxy_->sort(c, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(c, order);
    // Sorting moves rows, so the selection is put back on the dataset's current record.
    syncFromDataSet();
}

GridColumn* GridView::sortColumn() const
{
    const int c = proxy_->sortColumn();
    return c >= 0 && c < static_cast<int>(columns_.size()) ? columns_[c] : nullptr;
}

void GridView::setColumnFilter(GridColumn* column, const QString& text)
{
    // A column not marked filterable leaves the filter unchanged.
    if (!column->Filterable())
        return;
    const int c = static_cast<int>(std::find(columns_.begin(), columns_.end(), column) - columns_.begin());
    proxy_->setColumnFilter(c, text);
    // Filtering can hide or move rows, so the selection is put back on the current record.
    syncFromDataSet();
}

void GridView::clearFilter()
{
    proxy_->clearFilters();
    syncFromDataSet();
}

QStringList GridView::visibleCaptions() const
{
    QStringList out;
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c))
            out << proxy_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

std::vector<QStringList> GridView::viewRows() const
{
    std::vector<QStringList> rows;
    const QHeaderView* h = horizontalHeader();
    std::vector<int> cols;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c))
            cols.push_back(c);
    }
    // The proxy's count leaves out filtered rows, and its order follows the sort.
    const int n = proxy_->rowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        // Each view row is mapped back to its source row, because displayText reads the model by
        // source row.
        const int src = proxy_->mapToSource(proxy_->index(r, 0)).row();
        QStringList cells;
        for (int c : cols)
            cells << model_->displayText(src, c);
        rows.push_back(std::move(cells));
    }
    return rows;
}

int GridView::FocusedRowIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void GridView::setFocusedRowIndex(int row)
{
    // Keeps the current column when there is one; otherwise uses the first visible column, or 0
    // when all are hidden.
    const int col = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    setCurrentIndex(proxy_->index(row, std::max(col, 0)));
}

int GridView::firstVisibleColumn() const
{
    const QHeaderView* h = horizontalHeader();
    // The first column in visual order, which can differ from logical order after headers are
    // moved; -1 when all are hidden.
    for (int v = 0; v < h->count(); ++v) {
        if (!isColumnHidden(h->logicalIndex(v)))
            return h->logicalIndex(v);
    }
    return -1;
}

void GridView::syncFromDataSet()
{
    data::ClientDataSet* ds = DataSet();
    // syncing_ stops re-entry, because setting the current index below calls currentChanged, which
    // must not move the dataset back.
    if (syncing_ || !selectionModel())
        return;
    syncing_ = true;
    // recNo counts from 1 and model rows from 0, so record 3 is row 2. A missing or inactive
    // dataset gives -1, which clears the selection.
    const int row = (ds && ds->active()) ? ds->recNo() - 1 : -1;
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        // keepColumn_, set by currentChanged, comes before the current column because a re-read of
        // the rows may have cleared the current index.
        const int col = keepColumn_ >= 0            ? keepColumn_
                        : currentIndex().isValid() ? currentIndex().column()
                                                   : firstVisibleColumn();
        // The dataset row is a source row; when it is filtered out it maps to no view row and the
        // selection is left as it is.
        const QModelIndex target = proxy_->mapFromSource(model_->index(row, std::max(col, 0)));
        if (target.isValid()) {
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(target);
        }
    }
    syncing_ = false;
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Ignores changes made by syncFromDataSet, invalid indexes, and moves within the same row,
    // where only the column changed.
    if (syncing_ || !current.isValid() || (previous.isValid() && current.row() == previous.row()))
        return;
    data::ClientDataSet* ds = DataSet();
    if (!ds || !ds->active())
        return;
    const int row = proxy_->mapToSource(current).row();
    const int column = current.column();
    // The dataset is already on that record, so there is nothing to move.
    if (row + 1 == ds->recNo())
        return;
    syncing_ = true;
    // Runs under invoke so a refused move is shown to the operator, and syncing_ keeps any sync
    // during the move from acting.
    invoke([&] { ds->setRecNo(row + 1); });
    syncing_ = false;
    // A refused move (a post that failed) keeps the dataset where it was;
    // a post on the way may have re-read the rows and lost the focused
    // cell: the cell asked for is focused again.
    if (ds->active() && (ds->recNo() != row + 1 || !currentIndex().isValid())) {
        // keepColumn_ carries the operator's column into syncFromDataSet and is reset afterwards,
        // so later syncs use the current index again.
        keepColumn_ = column;
        syncFromDataSet();
        keepColumn_ = -1;
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The handler runs after the table view's own handling, and under invoke.
    if (OnDblClick)
        invoke(OnDblClick);
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    data::ClientDataSet* ds = DataSet();
    if (ds && ds->active()) {
        // Insert with no modifier adds a record only when inserting is allowed, and the key never
        // reaches the table view.
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier && inserting_) {
            invoke([ds] { ds->insert(); });
            return;
        }
        // Ctrl+Delete, with deleting allowed, asks the confirmation question only when the dataset
        // has rows, and deletes only on Yes.
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier && deleting_) {
            // The module's own question for deleting a row.
            invoke([ds] {
                if (!ds->isEmpty() && MessageDlg(QStringLiteral("Deseja excluir registro?"), DialogType::Confirmation,
                                                 mbYesNo) == mrYes)
                    ds->deleteRecord();
            });
            return;
        }
        // Escape cancels an edit or an insert in progress; in any other state it goes to the table
        // view as usual.
        if (event->key() == Qt::Key_Escape && (ds->state() == data::DataSetState::Edit ||
                                               ds->state() == data::DataSetState::Insert)) {
            invoke([ds] { ds->cancel(); });
            return;
        }
    }
    // Every other key, and every key when there is no active dataset, gets the table view's normal
    // handling.
    QTableView::keyPressEvent(event);
}

void DBGrid::selectNextColumn()
{
    const QHeaderView* h = horizontalHeader();
    const QModelIndex cur = currentIndex();
    // Without a current cell the search starts just before visual position 0 on row 0, so the
    // first visible column is chosen.
    const int row = cur.isValid() ? cur.row() : 0;
    const int from = cur.isValid() ? h->visualIndex(cur.column()) : -1;
    for (int step = 1; step <= h->count(); ++step) {
        // Visual positions wrap around: with 4 columns and the cursor at position 3, step 1 gives
        // position 0. The last step comes back to the current column, so a single visible column
        // stays put.
        const int c = h->logicalIndex((from + step) % h->count());
        if (!isColumnHidden(c)) {
            setCurrentIndex(model()->index(row, c));
            return;
        }
    }
}

}  // namespace arven::ui
