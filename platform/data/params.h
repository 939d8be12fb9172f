#pragma once
// Named statement parameters (":NAME" in the text), with a declared data type
// and a value. Names keep the spelling written after the colon; lookup
// ignores case.
#include "platform/data/field_type.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

namespace arven::data {

class Param {
public:
    Param() = default;
    explicit Param(QString name, FieldType type = FieldType::Unknown, QVariant value = {})
        : name_(std::move(name)), type_(type), value_(std::move(value)) {}

    const QString& name() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType t) { type_ = t; }

    // The value as it will be bound: converted to the declared type when one
    // is set; a parameter without a declared type takes the value's own type.
    const QVariant& value() const { return value_; }
    void setValue(const QVariant& v);
    bool isNull() const;
    void clear() { value_ = QVariant(); }

    // Typed setters set the data type too, as the old Param.AsXxx did.
    void setAsString(const QString& v);
    void setAsInteger(qint64 v);        // 32-bit integer type
    void setAsSmallInt(int v);
    void setAsFloat(double v);
    void setAsDateTime(const QDateTime& v);
    void setAsDate(const QDate& v);
    void setAsBoolean(bool v);

    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;

private:
    QString name_;
    FieldType type_ = FieldType::Unknown;
    QVariant value_;
};

class Params {
public:
    Params() = default;

    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    Param& operator[](int i) { return items_.at(i); }
    const Param& operator[](int i) const { return items_.at(i); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    Param* findParam(const QString& name);
    const Param* findParam(const QString& name) const;
    // Raises EDatabaseError "Parameter 'X' not found" when absent.
    Param& paramByName(const QString& name);
    const Param& paramByName(const QString& name) const;

    // Adds a parameter; a name already present is returned as it is.
    Param& add(const QString& name, FieldType type = FieldType::Unknown, const QVariant& value = {});
    void clear() { items_.clear(); }

    // Keeps the parameters named in `names` (in that order), carrying over
    // the type and value of any that already existed.
    void rebuild(const QStringList& names);

private:
    std::vector<Param> items_;
};

// Name/value pairs for statements whose parameters the code writes itself.
using NamedValues = std::initializer_list<std::pair<const char*, QVariant>>;

// Parameters from name/value pairs, each typed by its value: how the server's
// routines, the demo plant and the fixtures bind their fixed statements.
Params paramsOf(NamedValues values);

// The parameter names of an Oracle statement in order of first appearance:
// ":NAME" outside quoted literals, quoted identifiers and comments, and not
// the ":=" of an assignment. Names keep their spelling.
QStringList parseParamNames(const QString& sql);

}  // namespace arven::data
