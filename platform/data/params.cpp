/*
 * Stores typed statement parameters and finds the named markers in statement text. A parameter
 * with a declared type converts every value passed to setValue, while the typed setters fix the
 * type and store directly. Params looks names up without regard to case, and rebuild relies on
 * that to carry type and value into a new list ordered by the statement's markers.
 */
#include "platform/data/params.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"

namespace arven::data {

void Param::setValue(const QVariant& v)
{
    // Without a declared type the value is kept exactly as given.
    value_ = type_ == FieldType::Unknown ? v : convertValue(v, type_);
}

bool Param::isNull() const { return data::isNull(value_); }

void Param::setAsString(const QString& v) { type_ = FieldType::String; value_ = v; }
void Param::setAsInteger(qint64 v) { type_ = FieldType::Integer; value_ = QVariant::fromValue<qint64>(v); }
// Small integers are held as qint64 like Integer values, so only the data type tells them apart.
void Param::setAsSmallInt(int v) { type_ = FieldType::Smallint; value_ = QVariant::fromValue<qint64>(v); }
void Param::setAsFloat(double v) { type_ = FieldType::Float; value_ = v; }
void Param::setAsDateTime(const QDateTime& v) { type_ = FieldType::DateTime; value_ = v; }
// A date is stored as a date-time at midnight.
void Param::setAsDate(const QDate& v) { type_ = FieldType::Date; value_ = QDateTime(v, QTime(0, 0)); }
void Param::setAsBoolean(bool v) { type_ = FieldType::Boolean; value_ = v; }

QString Param::asString() const { return valueToString(value_); }
qint64 Param::asInteger() const { return valueToInteger(value_); }
double Param::asFloat() const { return valueToFloat(value_); }
QDateTime Param::asDateTime() const { return valueToDateTime(value_); }

Param* Params::findParam(const QString& name)
{
    for (auto& p : items_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const Param* Params::findParam(const QString& name) const
{
    return const_cast<Params*>(this)->findParam(name);
}

Param& Params::paramByName(const QString& name)
{
    if (Param* p = findParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const Param& Params::paramByName(const QString& name) const
{
    return const_cast<Params*>(this)->paramByName(name);
}

Param& Params::add(const QString& name, FieldType type, const QVariant& value)
{
    // An existing name, in any case, is returned untouched: the type and value arguments are
    // ignored for it.
    if (Param* p = findParam(name)) return *p;
    items_.emplace_back(name, type, QVariant());
    // The value is set after construction so that it goes through setValue's conversion to the
    // declared type.
    items_.back().setValue(value);
    return items_.back();
}

Params paramsOf(NamedValues values)
{
    Params p;
    // Each parameter is untyped and keeps its value's own type; a repeated name reuses the first
    // parameter, so the later pair's value wins.
    for (const auto& [name, value] : values) p.add(QString::fromLatin1(name)).setValue(value);
    return p;
}

void Params::rebuild(const QStringList& names)
{
    std::vector<Param> next;
    next.reserve(names.size());
    for (const QString& n : names) {
        if (const Param* old = findParam(n)) {
            // The new spelling from `names` is used with the old type, and setValue converts the
            // old value to that type.
            Param p(n, old->dataType());
            p.setValue(old->value());
            next.push_back(p);
        } else {
            next.emplace_back(n);
        }
    }
    items_ = std::move(next);
}

QStringList parseParamNames(const QString& sql)
{
    QStringList names;
    const int n = sql.size();
    int i = 0;
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
            || c == QLatin1Char('#');
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = c;
            ++i;
            while (i < n) {
                if (sql[i] == q) {
                    // A doubled quote is an escaped quote inside the literal, not its end.
                    if (i + 1 < n && sql[i + 1] == q) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            // Steps past the closing quote; an unterminated literal consumes the rest of the text.
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the text.
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const QString& s : names)
                if (s.compare(name, Qt::CaseInsensitive) == 0) { seen = true; break; }
            if (!seen) names << name;
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

}  // namespace arven::data
