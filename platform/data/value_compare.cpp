/*
 * Orders values and builds hash keys for them across their Qt types. compareValues returns a
 * three-way result: nulls come first, values of the same kind compare by number, instant or text,
 * and mixed kinds are converted to a number or a date. When that conversion fails they compare as
 * text. hashValue expects the output of normalizedValue, which gives equal numbers and dates one
 * variant type to hash by.
 */
#include "platform/data/value_compare.h"

#include "platform/data/value.h"

#include <QDateTime>
#include <QHash>

#include <cmath>

namespace arven::data {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int:
    case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    // Bool counts as a number, so true compares equal to 1.
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

template <typename T>
int threeWay(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        // Whole numbers compare exactly: 64-bit keys do not fit a double.
        if (isIntegral(a) && isIntegral(b)) return threeWay(a.toLongLong(), b.toLongLong());
        // When either side is a float, both sides compare as doubles.
        return threeWay(a.toDouble(), b.toDouble());
    }
    if (isDate(a) && isDate(b)) return threeWay(valueToDateTime(a), valueToDateTime(b));
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString(),
                                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // Mixed kinds: compare as the number or date one of them is, else as text.
    try {
        // A failed conversion throws EConvertError, which is caught below, so '5' against 3
        // compares numerically while 'abc' against 3 compares as text.
        if (isNumber(a) || isNumber(b)) return threeWay(valueToFloat(a), valueToFloat(b));
        if (isDate(a) || isDate(b)) return threeWay(valueToDateTime(a), valueToDateTime(b));
    } catch (...) {
    }
    return QString::compare(valueToString(a), valueToString(b),
                            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool sameValue(const QVariant& a, const QVariant& b) { return compareValues(a, b) == 0; }

QVariant normalizedValue(const QVariant& v)
{
    if (isNull(v)) return {};
    // Every integral value, Bool included, becomes qint64.
    if (isIntegral(v)) return QVariant::fromValue<qint64>(v.toLongLong());
    if (isNumber(v)) {
        const double d = v.toDouble();
        // Whole doubles key like integers so 5 and 5.0 meet.
        if (d == static_cast<double>(static_cast<qint64>(d)) && std::abs(d) < 9.0e15)
            return QVariant::fromValue<qint64>(static_cast<qint64>(d));
        // Fractional or very large doubles stay double, e.g. 2.5 or 1e16.
        return QVariant(d);
    }
    // A date becomes a midnight date-time, so it keys like the same day's QDateTime.
    if (v.typeId() == QMetaType::QDate) return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
    return v;
}

size_t hashValue(const QVariant& n)
{
    // All nulls share one fixed hash.
    if (isNull(n)) return 0x9e3779b9u;
    switch (n.typeId()) {
    case QMetaType::LongLong: return qHash(n.toLongLong());
    case QMetaType::Double: return qHash(n.toDouble());
    case QMetaType::QString: return qHash(n.toString());
    // Date-times hash by their instant.
    case QMetaType::QDateTime: return qHash(n.toDateTime().toMSecsSinceEpoch());
    // Other kinds hash their text form.
    default: return qHash(valueToString(n));
    }
}

}  // namespace arven::data
