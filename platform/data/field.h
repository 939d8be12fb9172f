#pragma once
// A field of a query's current row: name, type, size, value, the provider
// flags that decide what a cached list writes back, and the required mark.
#include "platform/data/field_type.h"
#include "platform/data/type_map.h"
#include "platform/data/value.h"

#include <QString>
#include <QVariant>

namespace arven::data {

enum ProviderFlag : unsigned {
    pfInUpdate = 1u << 0,  // written by UPDATE and INSERT
    pfInWhere = 1u << 1,   // used to find the row (not in key-only mode)
    pfInKey = 1u << 2,     // the row's key
    pfHidden = 1u << 3,    // kept from the client
};
using ProviderFlags = unsigned;
constexpr ProviderFlags kDefaultProviderFlags = pfInUpdate | pfInWhere;

class Field {
public:
    Field() = default;
    Field(QString name, ColumnType type) : name_(std::move(name)), type_(type) {}
    virtual ~Field() = default;

    const QString& fieldName() const { return name_; }
    FieldType dataType() const { return type_.type; }
    const ColumnType& columnType() const { return type_; }
    int size() const { return type_.size; }

    bool required() const { return required_; }
    void setRequired(bool r) { required_ = r; }
    ProviderFlags providerFlags() const { return flags_; }
    void setProviderFlags(ProviderFlags f) { flags_ = f; }
    bool hasFlag(ProviderFlag f) const { return (flags_ & f) != 0; }

    const QVariant& value() const { return value_; }
    // Stores v converted to the field's type (EConvertError when it cannot be).
    virtual void setValue(const QVariant& v) { value_ = convertValue(v, type_.type); }
    void setRawValue(QVariant v) { value_ = std::move(v); }

    bool isNull() const { return data::isNull(value_); }
    QString asString() const { return valueToString(value_); }
    qint64 asInteger() const { return valueToInteger(value_); }
    double asFloat() const { return valueToFloat(value_); }
    QDateTime asDateTime() const { return valueToDateTime(value_); }
    bool asBoolean() const { return valueToBoolean(value_); }
    const QVariant& asVariant() const { return value_; }

private:
    QString name_;
    ColumnType type_;
    bool required_ = false;
    ProviderFlags flags_ = kDefaultProviderFlags;
    QVariant value_;
};

}  // namespace arven::data
