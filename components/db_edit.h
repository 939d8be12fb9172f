#pragma once
// TDBEdit (the old platform's data-aware edit): shows a field of its data source's current record
// and writes what the operator types back into it.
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

    data::DataSource* DataSource() const { return source_; }
    void setDataSource(data::DataSource* source);
    const QString& DataField() const { return dataField_; }
    void setDataField(const QString& field);

    // The bound field, or null when the source, its dataset or the field is missing.
    data::DataSetField* Field() const;

private:
    void refresh();
    void typed();

    data::DataSource* source_ = nullptr;
    int handle_ = 0;
    QString dataField_;
    bool refreshing_ = false;
};

}  // namespace arven
