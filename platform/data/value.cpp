/*
 * Converts database values to text, integers, floats, date-times and Booleans, and to the form
 * that a field of a given type holds. convertValue dispatches on the field type to the valueTo*
 * converters. These in turn dispatch on the variant's own type and raise EConvertError for text or
 * kinds they cannot convert. Dates and numbers convert into each other through a day serial
 * counted from kSerialEpoch, with the time of day as the fraction.
 */
#include "platform/data/value.h"

#include "platform/data/errors.h"

#include <cmath>

namespace arven::data {

namespace {

const QDate kSerialEpoch(1899, 12, 30);

// A time of exactly midnight is read as a plain date, so only the date part is written.
QString dateText(const QDateTime& dt)
{
    if (!dt.isValid()) return {};
    const QString d = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dt.time() == QTime(0, 0)) return d;
    return d + QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
}

// Trims the text, then tries the forms in order and returns the first that parses, so day-first
// forms win. Text matching none gives an invalid date-time, which valueToDateTime turns into an
// error.
QDateTime parseDateText(const QString& raw)
{
    const QString s = raw.trimmed();
    static const char* const forms[] = {
        "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
    };
    for (const char* f : forms) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    return {};
}

}  // namespace

// Writes up to 15 significant digits, then rewrites Qt's exponent: '1e+20' becomes '1E20' and
// '1.5e-07' becomes '1.5E-7'. Leading zeros of the exponent are dropped, but one digit is always
// kept.
QString formatGeneral(double d)
{
    if (std::isnan(d)) return QStringLiteral("NAN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Zero, negative zero included, is written as a plain '0'.
    if (d == 0) return QStringLiteral("0");
    QString s = QString::number(d, 'g', 15);
    // Qt writes exponents as "e+20"; the general format writes "E20".
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(QLatin1Char('-'));
        if (exp.startsWith(QLatin1Char('+')) || neg) exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
        s = mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

QString valueToString(const QVariant& v)
{
    if (isNull(v)) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatGeneral(v.toDouble());
    case QMetaType::QDateTime:
        return dateText(v.toDateTime());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Bytes are read as Latin-1, one character per byte.
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

qint64 valueToInteger(const QVariant& v)
{
    if (isNull(v)) return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(v.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        // Text must be a whole number after trimming, so '12.0' raises here.
        const QString s = v.toString().trimmed();
        const qint64 i = s.toLongLong(&ok);
        if (ok) return i;
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // A date gives its whole day serial; floor is taken so a time of day never rounds it up.
        return static_cast<qint64>(std::floor(toDaySerial(valueToDateTime(v))));
    default: {
        bool ok = false;
        const qint64 i = v.toLongLong(&ok);
        if (!ok) throw EConvertError(QStringLiteral("Value is not an integer"));
        return i;
    }
    }
}

double valueToFloat(const QVariant& v)
{
    if (isNull(v)) return 0.0;
    switch (v.typeId()) {
    case QMetaType::QString: {
        bool ok = false;
        QString s = v.toString().trimmed();
        double d = s.toDouble(&ok);
        // A second try turns commas into full stops, so a decimal comma works: '2,5' gives 2.5.
        if (!ok) d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok) return d;
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return toDaySerial(valueToDateTime(v));
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) throw EConvertError(QStringLiteral("Value is not a number"));
        return d;
    }
    }
}

QDateTime valueToDateTime(const QVariant& v)
{
    if (isNull(v)) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        // A bare date becomes that day at midnight.
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QDateTime dt = parseDateText(v.toString());
        if (!dt.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
        return dt;
    }
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int:
    case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        // A number of any width is read as a day serial.
        return fromDaySerial(v.toDouble());
    default:
        throw EConvertError(QStringLiteral("Value is not a date"));
    }
}

bool valueToBoolean(const QVariant& v)
{
    if (isNull(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        // After trimming, text is matched case-insensitively against TRUE/T/1 and FALSE/F/0; any
        // other text raises.
        if (s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("1")) return true;
        if (s == QLatin1String("FALSE") || s == QLatin1String("F") || s == QLatin1String("0")) return false;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
    }
    // A non-text value goes through valueToFloat, so any non-zero number is true, and so is any
    // date except midnight at the epoch.
    return valueToFloat(v) != 0.0;
}

QVariant convertValue(const QVariant& v, FieldType t)
{
    if (isNull(v)) return {};
    // Each branch goes through a converter, so input that cannot be converted raises EConvertError
    // instead of giving null.
    if (isIntegerType(t)) return QVariant::fromValue<qint64>(valueToInteger(v));
    if (isFloatType(t)) return QVariant(valueToFloat(v));
    if (isDateType(t)) return QVariant(valueToDateTime(v));
    if (t == FieldType::Boolean) return QVariant(valueToBoolean(v));
    if (isTextType(t)) return QVariant(valueToString(v));
    // Bytes pass unchanged; any other value is written as text and stored as its UTF-8 bytes.
    if (t == FieldType::Blob) {
        if (v.typeId() == QMetaType::QByteArray) return v;
        return QVariant(valueToString(v).toUtf8());
    }
    // Unknown and other types keep the value as it came.
    return v;
}

FieldType typeOfValue(const QVariant& v)
{
    if (!v.isValid()) return FieldType::Unknown;
    switch (v.typeId()) {
    case QMetaType::QString: case QMetaType::QChar: return FieldType::String;
    case QMetaType::SChar: case QMetaType::Char: return FieldType::Shortint;
    case QMetaType::UChar: return FieldType::Byte;
    case QMetaType::Short: return FieldType::Smallint;
    case QMetaType::UShort: return FieldType::Word;
    case QMetaType::Int: return FieldType::Integer;
    case QMetaType::UInt: return FieldType::LongWord;
    case QMetaType::LongLong: case QMetaType::ULongLong: return FieldType::Largeint;
    case QMetaType::Float: return FieldType::Single;
    case QMetaType::Double: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

double toDaySerial(const QDateTime& dt)
{
    // Whole days from the epoch, plus the time as a fraction of 86,400,000 ms; noon one day after
    // the epoch gives 1.5.
    const qint64 days = kSerialEpoch.daysTo(dt.date());
    // Example: noon the day before the epoch has days -1 and frac 0.5, so it gives -1.5.
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the old serials did.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime fromDaySerial(double serial)
{
    // The inverse of toDaySerial: the integer part picks the day and the absolute fraction picks
    // the time, so -1.5 is noon the day before the epoch.
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    qint64 ms = std::llround(frac * 86400000.0);
    QDate d = kSerialEpoch.addDays(static_cast<qint64>(whole));
    // Rounding a fraction just under 1 can give a whole day of milliseconds; that rolls over to
    // midnight of the next day.
    if (ms >= 86400000) { ms -= 86400000; d = d.addDays(1); }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

}  // namespace arven::data
