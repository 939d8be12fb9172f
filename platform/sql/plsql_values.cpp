// Oracle's value rules inside a running block (plsql_values.h): nulls,
// implicit conversions, arithmetic, comparisons and named exceptions.
#include "platform/sql/plsql_values.h"

#include "platform/data/value.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace arven::sql::plsql {

namespace {

// Empty text counts as null throughout, so '' behaves as NULL in arithmetic, comparisons and
// conditions.
bool isNullValue(const QVariant& v)
{
    return data::isNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Bool is absent here, so a boolean is never a number.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v) { return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float; }

bool isDate(const QVariant& v) { return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate; }

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// Text is trimmed then parsed, so ' 42 ' gives 42. 'abc', booleans, dates and other types raise
// VALUE_ERROR.
double toNumber(const QVariant& v)
{
    if (isNumeric(v)) return v.toDouble();
    if (v.typeId() == QMetaType::Bool) raiseNamed(QLatin1String(kValueError), QStringLiteral("a BOOLEAN is not a number"));
    if (isText(v)) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    raiseNamed(QLatin1String(kValueError), QStringLiteral("character to number conversion error"));
}

QDateTime toDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    raiseNamed(QLatin1String(kValueError), QStringLiteral("not a date"));
}

// Integral results stay integers while they are exact.
QVariant numberResult(double d)
{
    // Infinity and NaN, e.g. 1e308 * 10, raise VALUE_ERROR as numeric overflow.
    if (!std::isfinite(d)) raiseNamed(QLatin1String(kValueError), QStringLiteral("numeric overflow"));
    // Whole values below 9e15 in magnitude are exact in a double and become qint64. 6.0 gives 6,
    // while 2.5 and 1e16 stay doubles.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return QVariant(static_cast<qint64>(d));
    return QVariant(d);
}

QString asText(const QVariant& v)
{
    if (isNullValue(v)) return {};
    if (isText(v)) return v.toString();
    if (v.typeId() == QMetaType::Bool) raiseNamed(QLatin1String(kValueError), QStringLiteral("a BOOLEAN is not text"));
    return data::valueToString(v);
}

}  // namespace

void raiseNamed(const QString& name, const QString& detail)
{
    QString msg;
    // Any name not listed, kValueError included, gets ORA-06502. A detail follows a colon, as in
    // "ORA-06502: PL/SQL: numeric or value error: not a date".
    if (name == QLatin1String(kNoDataFound)) msg = QStringLiteral("ORA-01403: no data found");
    else if (name == QLatin1String(kTooManyRows)) msg = QStringLiteral("ORA-01422: exact fetch returns more than requested number of rows");
    else if (name == QLatin1String(kInvalidCursor)) msg = QStringLiteral("ORA-01001: invalid cursor");
    else if (name == QLatin1String(kCursorAlreadyOpen)) msg = QStringLiteral("ORA-06511: PL/SQL: cursor already open");
    else if (name == QLatin1String(kZeroDivide)) msg = QStringLiteral("ORA-01476: divisor is equal to zero");
    else msg = QStringLiteral("ORA-06502: PL/SQL: numeric or value error");
    if (!detail.isEmpty()) msg += QStringLiteral(": ") + detail;
    throw PlsqlError(name, msg);
}

QVariant coerce(const QVariant& v, VarType type)
{
    // Null or '' gives null for every type, before the type is looked at.
    if (isNullValue(v)) return {};
    switch (type) {
    case VarType::Any:
        return v;
    // Text '3.0' becomes qint64 3, and '2.5' becomes 2.5.
    case VarType::Number:
        return numberResult(toNumber(v));
    case VarType::Text:
        return asText(v);
    case VarType::Date:
        if (isDate(v)) return toDate(v);
        if (isText(v)) {
            const QDateTime dt = data::valueToDateTime(v);
            if (dt.isValid()) return dt;
        }
        raiseNamed(QLatin1String(kValueError), QStringLiteral("not a date"));
    case VarType::Boolean:
        if (v.typeId() == QMetaType::Bool) return v;
        raiseNamed(QLatin1String(kValueError), QStringLiteral("not a BOOLEAN"));
    }
    return v;
}

QVariant compareValues(const QString& op, const QVariant& a, const QVariant& b)
{
    // A null or '' operand makes the result null, so even NULL = NULL is null.
    if (isNullValue(a) || isNullValue(b)) return {};
    int c = 0;
    // The kind is chosen in this order: a bool needs a bool, a date on either side compares as
    // dates, and a number on either side compares as numbers, so '10' > 9 is true. Only two texts
    // compare as case-sensitive text, where '10' < '9'.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        if (a.typeId() != b.typeId()) raiseNamed(QLatin1String(kValueError), QStringLiteral("a BOOLEAN compared with another type"));
        c = int(a.toBool()) - int(b.toBool());
    } else if (isDate(a) || isDate(b)) {
        const QDateTime x = isDate(a) ? toDate(a) : data::valueToDateTime(a);
        const QDateTime y = isDate(b) ? toDate(b) : data::valueToDateTime(b);
        c = x < y ? -1 : (y < x ? 1 : 0);
    } else if (isNumeric(a) || isNumeric(b)) {
        const double x = toNumber(a);
        const double y = toNumber(b);
        c = x < y ? -1 : (y < x ? 1 : 0);
    } else {
        c = QString::compare(asText(a), asText(b), Qt::CaseSensitive);
    }
    if (op == QLatin1String("=")) return c == 0;
    if (op == QLatin1String("<>")) return c != 0;
    if (op == QLatin1String("<")) return c < 0;
    if (op == QLatin1String("<=")) return c <= 0;
    if (op == QLatin1String(">")) return c > 0;
    // Any other op is taken as >=.
    return c >= 0;
}

QVariant arithmetic(const QString& op, const QVariant& a, const QVariant& b)
{
    // Concatenation comes before the null check. Null sides become empty, so 'a' || null is 'a',
    // and only an empty result is null.
    if (op == QLatin1String("||")) {
        const QString s = asText(a) + asText(b);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    if (isNullValue(a) || isNullValue(b)) return {};
    constexpr double msPerDay = 86400000.0;
    // date - date gives fractional days, so 36 hours apart gives 1.5. Adding or subtracting a
    // number moves the date by days, rounded to a millisecond, so date + 1.5 moves 36 hours. date
    // + date or date * 2 raises VALUE_ERROR.
    if (isDate(a) || isDate(b)) {
        if (op == QLatin1String("-") && isDate(a) && isDate(b))
            return QVariant(static_cast<double>(toDate(b).msecsTo(toDate(a))) / msPerDay);
        if (op == QLatin1String("+") && isDate(b) && !isDate(a))
            return toDate(b).addMSecs(static_cast<qint64>(std::llround(toNumber(a) * msPerDay)));
        if ((op == QLatin1String("+") || op == QLatin1String("-")) && isDate(a) && !isDate(b)) {
            const double days = toNumber(b) * (op == QLatin1String("-") ? -1 : 1);
            return toDate(a).addMSecs(static_cast<qint64>(std::llround(days * msPerDay)));
        }
        raiseNamed(QLatin1String(kValueError), QStringLiteral("invalid date arithmetic"));
    }
    // Two integers use exact qint64 + - *. On overflow, division or text operands, the doubles
    // below are used instead: 7 / 2 gives 3.5, 6 / 2 gives qint64 3, and '2' + 3 gives 5.
    if (isIntegral(a) && isIntegral(b) && op != QLatin1String("/")) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        qint64 r = 0;
        bool overflow = false;
        if (op == QLatin1String("+")) overflow = __builtin_add_overflow(x, y, &r);
        else if (op == QLatin1String("-")) overflow = __builtin_sub_overflow(x, y, &r);
        else overflow = __builtin_mul_overflow(x, y, &r);
        if (!overflow) return r;
    }
    const double x = toNumber(a);
    const double y = toNumber(b);
    if (op == QLatin1String("+")) return numberResult(x + y);
    if (op == QLatin1String("-")) return numberResult(x - y);
    if (op == QLatin1String("*")) return numberResult(x * y);
    // Only division reaches here, and a zero divisor raises ZERO_DIVIDE.
    if (y == 0) raiseNamed(QLatin1String(kZeroDivide));
    return numberResult(x / y);
}

QVariant negate(const QVariant& v)
{
    if (isNullValue(v)) return {};
    // The smallest qint64 has no positive counterpart, so it is negated as a double.
    if (isIntegral(v) && v.toLongLong() != std::numeric_limits<qint64>::min()) return -v.toLongLong();
    return numberResult(-toNumber(v));
}

namespace {
// -1 false, 0 null, 1 true
int truth(const QVariant& v)
{
    if (isNullValue(v)) return 0;
    if (v.typeId() != QMetaType::Bool) raiseNamed(QLatin1String(kValueError), QStringLiteral("expression is not a condition"));
    return v.toBool() ? 1 : -1;
}
QVariant fromTruth(int t) { return t == 0 ? QVariant() : QVariant(t > 0); }
}  // namespace

// AND takes the minimum of -1/0/1, OR the maximum, and NOT the negation. true AND null is
// min(1,0)=0, giving null. false AND null is -1, giving false.
QVariant logicalAnd(const QVariant& a, const QVariant& b) { return fromTruth(qMin(truth(a), truth(b))); }
QVariant logicalOr(const QVariant& a, const QVariant& b) { return fromTruth(qMax(truth(a), truth(b))); }
QVariant logicalNot(const QVariant& a) { return fromTruth(-truth(a)); }
bool isTrue(const QVariant& v) { return truth(v) > 0; }

}  // namespace arven::sql::plsql
