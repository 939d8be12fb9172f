#pragma once
// TDBEdit (the old platform's data-aware edit): shows a field of its data source's current record
// and writes what the operator types back into it.
#include "components/field_binding.h"
#include "platform/ui/controls.h"

namespace arven::data {
class DataSource;
class DataSetField;
}  // namespace arven::data

namespace arven {

class DBEdit : public ui::Edit {
    Q_OBJECT

public:
    explicit DBEdit(QWidget* parent, const QString& name = {});
    ~DBEdit() override;

    data::DataSource* DataSource() const { return binding_.dataSource(); }
    void setDataSource(data::DataSource* source) { binding_.setDataSource(source); }
    const QString& DataField() const { return binding_.dataField(); }
    void setDataField(const QString& field) { binding_.setDataField(field); }

    // The bound field, or null when the source, its dataset or the field is missing.
    data::DataSetField* Field() const { return binding_.field(); }

private:
    void refresh();

    FieldBinding binding_{[this] { refresh(); }};
};

}  // namespace arven
