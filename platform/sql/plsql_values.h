#pragma once
// Values inside a running block, with Oracle's rules: null propagates
// through arithmetic and comparisons, '' is null, || treats null as empty,
// text compared with a number is read as a number, and a date plus a
// number adds days. PL/SQL exceptions raised by the runner carry their name
// so that exception handlers can pick them.
#include "platform/data/errors.h"
#include "platform/sql/plsql_ast.h"

#include <QVariant>

namespace arven::sql::plsql {

class PlsqlError : public EDatabaseError {
public:
    PlsqlError(QString name, const QString& message) : EDatabaseError(message), name_(std::move(name)) {}
    const QString& name() const { return name_; }

private:
    QString name_;
};

// Raises the named exception with Oracle's message for it; `detail` is
// appended after a colon.
[[noreturn]] void raiseNamed(const QString& name, const QString& detail = {});

// Converts a value for a variable of the declared type (VALUE_ERROR when it
// cannot be). Empty text becomes null.
QVariant coerce(const QVariant& v, VarType type);

// op is one of = <> < <= > >=; the result is a bool or null.
QVariant compareValues(const QString& op, const QVariant& a, const QVariant& b);
// op is one of + - * / ||.
QVariant arithmetic(const QString& op, const QVariant& a, const QVariant& b);
QVariant negate(const QVariant& v);

// Three-valued logic: null, true, false as QVariant.
QVariant logicalAnd(const QVariant& a, const QVariant& b);
QVariant logicalOr(const QVariant& a, const QVariant& b);
QVariant logicalNot(const QVariant& a);

// A value as a condition: true only for a true bool; VALUE_ERROR for a
// value that is neither bool nor null.
bool isTrue(const QVariant& v);

}  // namespace arven::sql::plsql
