#pragma once
// TDBLookupComboBox (the old platform's data-aware lookup combo): a
// drop-down over a list data source. It keeps a key value (the
// ListSource's KeyField of the chosen row, null when none) and
// shows the row's ListField. Setting the key, or the list (re)opening, moves
// the list's cursor to the matching row, so readers of the list's current
// row see the chosen entry.
#include "components/field_binding.h"

#include <QComboBox>
#include <QVariant>
#include <functional>

namespace arven::data {
class DataSource;
}

namespace arven {

class TDBLookupComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TDBLookupComboBox(QWidget* parent, const QString& name = {});
    ~TDBLookupComboBox() override;

    void setListSource(data::DataSource* source, const QString& keyField, const QString& listField);
    data::DataSource* ListSource() const { return source_; }
    const QString& KeyField() const { return keyField_; }
    const QString& ListField() const { return listField_; }

    const QVariant& KeyValue() const { return keyValue_; }
    void setKeyValue(const QVariant& key);
    // The shown text of the chosen row (empty when none).
    QString Text() const { return currentText(); }

    // Optionally bound to a field of a record (DataSource, DataField): the
    // key follows the field, and the operator's choice writes it.
    data::DataSource* DataSource() const { return binding_.dataSource(); }
    void setDataSource(data::DataSource* source) { binding_.setDataSource(source); }
    const QString& DataField() const { return binding_.dataField(); }
    void setDataField(const QString& field) { binding_.setDataField(field); }

    // After the operator picked another row.
    std::function<void()> OnChange;

private:
    void reload();
    void locateKey();

    data::DataSource* source_ = nullptr;
    int subscription_ = 0;
    QString keyField_, listField_;
    QVariant keyValue_;
    QVariantList keys_;
    bool filling_ = false;
    FieldBinding binding_{[this] {
        if (binding_.field()) setKeyValue(binding_.value());
    }};
};

}  // namespace arven
