#pragma once
// Conversions of values (QVariant; an invalid QVariant is the database null)
// as fields and parameters make them: AsString, AsInteger, AsFloat,
// AsDateTime, and the conversion of a value to a field's own type.
#include "platform/data/field_type.h"

#include <QDateTime>
#include <QVariant>

namespace arven::data {

inline bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Numbers in general format with up to 15 significant digits; dates as
// "dd/mm/yyyy" followed by " hh:mm:ss" when the time is not midnight;
// null as empty text; Booleans as "True"/"False".
QString valueToString(const QVariant& v);
// Number formatting used by valueToString ("2.5", "12", "1E20").
QString formatGeneral(double d);

// Each raises EConvertError for text that is not a number or a date; null
// gives 0 / 0.0 / an invalid date-time.
qint64 valueToInteger(const QVariant& v);
double valueToFloat(const QVariant& v);
QDateTime valueToDateTime(const QVariant& v);
bool valueToBoolean(const QVariant& v);

// Converts v to the QVariant form that a field or parameter of type t holds
// (qint64 for every integer type, double for floats, QDateTime for dates,
// QString for texts; empty text stays text here). Null stays null.
QVariant convertValue(const QVariant& v, FieldType t);

// The field type that a value carries on its own (a parameter bound to a
// value without a declared type takes this).
FieldType typeOfValue(const QVariant& v);

// Days since 30 December 1899 with the time as a fraction, the old
// platform's date serial; used for clock comparisons and date substitution.
double toDaySerial(const QDateTime& dt);
QDateTime fromDaySerial(double serial);

}  // namespace arven::data
