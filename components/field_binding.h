#pragma once
// The link of a data-aware control to one field of its data source's
// current record: the control is told to show the field again whenever the
// record, its values or the dataset change, and writes what the operator
// chose the way a bound control does (the dataset goes into editing).
#include <QString>
#include <QVariant>
#include <functional>

namespace arven::data {
class DataSource;
class DataSetField;
}  // namespace arven::data

namespace arven {

class FieldBinding {
public:
    explicit FieldBinding(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
    ~FieldBinding();
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;

    data::DataSource* dataSource() const { return source_; }
    void setDataSource(data::DataSource* source);
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& field);

    // The bound field, or null when the source, its dataset (open) or the field is missing.
    data::DataSetField* field() const;
    // Null when there is no field.
    QVariant value() const;
    // Writes `value` into the field of the current record; nothing without a field.
    void write(const QVariant& value);
    // True while the control is being told to show the field: what it
    // changes then is not the operator's doing.
    bool refreshing() const { return refreshing_; }

private:
    void refresh();

    std::function<void()> refresh_;
    data::DataSource* source_ = nullptr;
    int handle_ = 0;
    QString dataField_;
    bool refreshing_ = false;
};

}  // namespace arven
