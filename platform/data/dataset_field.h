#pragma once
// A field of a client dataset: a view on one column of the dataset's
// current record (the edit buffer while editing or inserting). Assigning a
// value converts it to the field's type (EConvertError when it cannot be),
// runs onValidate (which may refuse it by raising), stores it, marks the
// record modified and runs onChange.
#include "platform/data/field.h"
#include "platform/data/provider.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace arven::data {

class ClientDataSet;

class DataSetField {
public:
    DataSetField(ClientDataSet* owner, int index, FieldDescription description);

    ClientDataSet& dataSet() const { return *owner_; }
    int index() const { return index_; }
    const QString& fieldName() const { return desc_.name; }
    FieldType dataType() const { return desc_.type.type; }
    const ColumnType& columnType() const { return desc_.type; }
    int size() const { return desc_.type.size; }

    bool required() const { return desc_.required; }
    void setRequired(bool r) { desc_.required = r; }
    ProviderFlags providerFlags() const { return desc_.flags; }
    void setProviderFlags(ProviderFlags f) { desc_.flags = f; }
    bool hasFlag(ProviderFlag f) const { return (desc_.flags & f) != 0; }
    const FieldDescription& description() const { return desc_; }

    // Caption for views; the field name unless set.
    QString displayLabel() const { return label_.isEmpty() ? desc_.name : label_; }
    void setDisplayLabel(const QString& l) { label_ = l; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }

    // The current value (null when the dataset is closed or empty).
    QVariant value() const;
    // The value before the edit began: for a row with a pending change, the
    // value as fetched from the server; null for an inserted row.
    QVariant oldValue() const;
    // Raises EDatabaseError unless the dataset is in Edit or Insert state.
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }

    bool isNull() const;
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QVariant asVariant() const { return value(); }
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(QVariant::fromValue<qint64>(v)); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void setAsVariant(const QVariant& v) { setValue(v); }

    // What a view shows: onGetText when set, else asString().
    QString displayText() const;
    // The same for a value that is not the current record's (view rows).
    QString displayTextOf(const QVariant& v) const;

    // Runs before a new value is stored (it can read the new value through
    // `proposed`); raising refuses the value.
    std::function<void(DataSetField&, const QVariant& proposed)> onValidate;
    // Runs after a new value is stored.
    std::function<void(DataSetField&)> onChange;
    std::function<QString(const DataSetField&, const QVariant& value)> onGetText;

private:
    ClientDataSet* owner_;
    int index_;
    FieldDescription desc_;
    QString label_;
    bool visible_ = true;
    bool readOnly_ = false;
};

}  // namespace arven::data
