#pragma once
// The table model behind a grid view: an adapter over the client dataset of
// the view's data source. Rows are the dataset's shown rows; cells are read
// on demand (nothing is copied), so a list of thousands of rows costs what
// is on screen.
#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace arven::data {
class ClientDataSet;
class DataSetField;
class DataSource;
enum class DataEvent;
}  // namespace arven::data

namespace arven::ui {

class GridView;
class GridColumn;

class GridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The value the view sorts by (the stored value, not its text).
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit GridModel(GridView* view);
    ~GridModel() override;

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return source_; }
    data::ClientDataSet* dataSet() const;

    // The column list of the view changed.
    void columnsChanged();
    void columnChanged(int column);

    // The field of a column in the open dataset (null when none).
    data::DataSetField* fieldOf(int column) const;
    QString displayText(int row, int column) const;
    QVariant value(int row, int column) const;
    // Lookup columns sort by the text they show, not by their keys.
    bool sortsByText(int column) const;
    // Writes a value as the operator would: the dataset moves to the row,
    // starts editing when the source allows it and the field takes the value.
    void writeValue(int row, int column, const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void onEvent(data::DataEvent e);
    void resolveFields();
    void reset();

    GridView* view_;
    data::DataSource* source_ = nullptr;
    int handle_ = 0;
    std::shared_ptr<bool> alive_;
    std::vector<int> fieldIndex_;  // per column; -1 when the field is absent
    int rows_ = 0;
};

}  // namespace arven::ui
