/*
 * Exposes the data source's client dataset as a Qt table: one row per record, one column per view
 * column, each cell read from the dataset when asked. Dataset events arrive through a subscription
 * guarded by a shared flag. An event either resets the whole model or repaints the current row.
 * Each reset matches columns to dataset fields by name. The current record is read through its
 * fields, which may hold unposted edits. setData moves the dataset to the row, validates, writes,
 * and then signals the change.
 */
#include "platform/ui/grid_model.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/ui/application.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"

namespace arven::ui {

using data::DataEvent;

// alive_ is shared with the subscription callback, which holds it only weakly.
GridModel::GridModel(GridView* view) : QAbstractTableModel(view), view_(view), alive_(std::make_shared<bool>(true))
{
}

GridModel::~GridModel()
{
    // The data source may already be gone when the window tears down, so the
    // subscription is only marked dead here, never touched.
    *alive_ = false;
}

data::ClientDataSet* GridModel::dataSet() const
{
    return source_ ? source_->dataSet() : nullptr;
}

void GridModel::setDataSource(data::DataSource* source)
{
    if (source_ == source)
        return;
    if (source_) {
        *alive_ = false;
        source_->unsubscribe(handle_);
        alive_ = std::make_shared<bool>(true);
    }
    source_ = source;
    handle_ = 0;
    if (source_) {
        std::weak_ptr<bool> alive = alive_;
        // The callback captures this together with a weak copy of the flag, and it calls onEvent
        // only while the flag exists and is true.
        handle_ = source_->subscribe([this, alive](DataEvent e, const data::DataSetField*) {
            auto a = alive.lock();
            if (a && *a)
                onEvent(e);
        });
    }
    // A reset also runs when the new source is null, which leaves zero rows.
    reset();
}

void GridModel::resolveFields()
{
    const auto& cols = view_->columns();
    // Every column starts at -1, so a closed dataset or an unknown field name leaves that column
    // empty.
    fieldIndex_.assign(cols.size(), -1);
    data::ClientDataSet* ds = dataSet();
    if (!ds || !ds->active())
        return;
    for (size_t c = 0; c < cols.size(); ++c) {
        if (data::DataSetField* f = ds->findField(cols[c]->FieldName()))
            fieldIndex_[c] = f->index();
    }
}

void GridModel::reset()
{
    beginResetModel();
    resolveFields();
    data::ClientDataSet* ds = dataSet();
    rows_ = (ds && ds->active()) ? ds->recordCount() : 0;
    endResetModel();
}

void GridModel::columnsChanged()
{
    reset();
}

void GridModel::columnChanged(int column)
{
    resolveFields();
    emit headerDataChanged(Qt::Horizontal, column, column);
    // An empty model has no index to name, so only the header is signalled.
    if (rows_ > 0)
        emit dataChanged(index(0, column), index(rows_ - 1, column));
}

void GridModel::onEvent(DataEvent e)
{
    data::ClientDataSet* ds = dataSet();
    const int count = (ds && ds->active()) ? ds->recordCount() : 0;
    // Rows are addressed by position, so a change in record count resets the whole model. For
    // example, an insert that takes 10 records to 11 resets instead of repainting one row.
    if (e == DataEvent::LayoutChanged || e == DataEvent::DataSetChanged || count != rows_) {
        reset();
        view_->syncFromDataSet();
        return;
    }
    // recNo is 1-based: record 1 is model row 0.
    const int row = ds ? ds->recNo() - 1 : -1;
    switch (e) {
    case DataEvent::RecordChanged:
    case DataEvent::StateChanged:
        if (row >= 0 && row < rows_)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        break;
    case DataEvent::DataSetScrolled:
        // Scrolling only moves the current record. The view is asked to follow it, and the model
        // emits nothing.
        view_->syncFromDataSet();
        break;
    default:
        break;
    }
}

data::DataSetField* GridModel::fieldOf(int column) const
{
    data::ClientDataSet* ds = dataSet();
    if (!ds || !ds->active() || column < 0 || column >= static_cast<int>(fieldIndex_.size()) ||
        fieldIndex_[column] < 0)
        return nullptr;
    return &ds->field(fieldIndex_[column]);
}

QVariant GridModel::value(int row, int column) const
{
    data::DataSetField* f = fieldOf(column);
    if (!f)
        return {};
    data::ClientDataSet* ds = dataSet();
    // The current row may be in its edit buffer.
    if (row == ds->recNo() - 1)
        return f->value();
    return ds->valueAt(row, f->index());
}

QString GridModel::displayText(int row, int column) const
{
    data::DataSetField* f = fieldOf(column);
    if (!f)
        return {};
    data::ClientDataSet* ds = dataSet();
    const GridColumn* col = view_->columns()[column];
    if (row == ds->recNo() - 1)
        return col->displayText(f->value(), f->displayText());
    // Check boxes get no field text. The column turns the value into its own text, which data()
    // then tests.
    if (col->Editor() == ColumnEditor::CheckBox)
        return col->displayText(ds->valueAt(row, f->index()), {});
    if (col->Editor() == ColumnEditor::LookupCombo)
        return col->displayText(ds->valueAt(row, f->index()), ds->displayTextAt(row, f->index()));
    return ds->displayTextAt(row, f->index());
}

bool GridModel::sortsByText(int column) const
{
    return view_->columns()[column]->Editor() == ColumnEditor::LookupCombo;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(view_->columns().size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const GridColumn* col = view_->columns()[index.column()];
    const bool check = col->Editor() == ColumnEditor::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
    case SortRole:
        return value(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!check)
            return {};
        // The checked state is read back from the column's shown text, and only "[x]" counts as
        // checked.
        return displayText(index.row(), index.column()) == QLatin1String("[x]") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant(col->Alignment());
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!view_->OnCustomDrawCell)
            return {};
        QColor text;
        QColor background;
        // The handler runs once per colour role, so twice per cell, with the model row. A colour
        // it leaves invalid keeps the default.
        view_->OnCustomDrawCell(*view_->columns()[index.column()], index.row(), text, background);
        const QColor& c = role == Qt::ForegroundRole ? text : background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn* col = view_->columns()[section];
    if (role == Qt::DisplayRole) {
        // A check-box column with an empty caption keeps an empty header instead of falling back
        // to the field label.
        if (!col->Caption().isEmpty() || col->Editor() == ColumnEditor::CheckBox)
            return col->Caption();
        data::DataSetField* f = fieldOf(section);
        return f ? f->displayLabel() : col->FieldName();
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(col->HeaderAlignment());
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn* col = view_->columns()[index.column()];
    data::DataSetField* field = fieldOf(index.column());
    // A cell can change only when the view allows editing and neither the column nor the field is
    // read-only. Check boxes become checkable rather than editable, so they get no editor.
    if (view_->OptionsEditing() && !col->ReadOnly() && field && !field->readOnly()) {
        if (col->Editor() == ColumnEditor::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

void GridModel::writeValue(int row, int column, const QVariant& v)
{
    data::ClientDataSet* ds = dataSet();
    data::DataSetField* f = fieldOf(column);
    if (!ds || !f)
        return;
    // Model row 4 is record 5.
    if (ds->recNo() - 1 != row)
        ds->setRecNo(row + 1);
    source_->setFieldValue(*f, v);
}

bool GridModel::setData(const QModelIndex& index, const QVariant& v, int role)
{
    if (!index.isValid())
        return false;
    GridColumn* col = view_->columns()[index.column()];
    QVariant stored = v;
    if (role == Qt::CheckStateRole) {
        if (col->Editor() != ColumnEditor::CheckBox)
            return false;
        // Checked maps to the column's checked value, and any other state maps to its unchecked
        // value.
        stored = v.toInt() == Qt::Checked ? col->CheckedValue() : col->UncheckedValue();
    } else if (role != Qt::EditRole) {
        return false;
    }
    bool ok = false;
    // ok becomes true only after the write returns. An exception from OnValidate or from the write
    // leaves it false and skips OnValueChanged.
    invoke([&] {
        data::ClientDataSet* ds = dataSet();
        // The validation sees the row whose cell is being changed.
        if (ds && ds->active() && ds->recNo() - 1 != index.row())
            ds->setRecNo(index.row() + 1);
        if (col->OnValidate)
            col->OnValidate(*col, stored);
        writeValue(index.row(), index.column(), stored);
        ok = true;
        if (col->OnValueChanged)
            col->OnValueChanged(*col);
    });
    // The whole row is signalled, since a handler may have changed other fields on it.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return ok;
}

}  // namespace arven::ui
