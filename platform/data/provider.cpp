/*
 * Turns a Query into the row source and the change writer of a client dataset. openData opens the
 * query and copies its field descriptions after afterOpen has set their flags, and fetchRow then
 * hands out rows; firstRowPending_ is needed because open already stands on the first row.
 * fetchRecord re-reads one row by wrapping the query's statement and filtering on its pfInKey
 * fields. applyChange builds an UPDATE, INSERT or DELETE with each value bound as a parameter, and
 * treats an update or delete that touches no row as a conflict.
 */
#include "platform/data/provider.h"

#include "platform/data/errors.h"
#include "platform/data/value_compare.h"

#include <QRegularExpression>

namespace arven::data {

namespace {

// Column names as they go into statements: plain upper-case names as they
// are, any other spelling double-quoted so the server keeps it.
QString sqlName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$#]*$"));
    // Only names already upper case and made of name characters stay bare; for example Name
    // becomes "Name", and a"b becomes "a""b".
    if (plain.match(name).hasMatch()) return name;
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Parameter names: the field's name when it can be one, else its position.
QString paramName(const FieldDescription& f, int i, const char* prefix = "")
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The field name is kept when it can serve as a parameter name, otherwise the 1-based position
    // is used: a third field named UNIT PRICE binds as F3, or OLD_F3 in a WHERE clause.
    const QString base = plain.match(f.name).hasMatch() ? f.name : QStringLiteral("F%1").arg(i + 1);
    return QLatin1String(prefix) + base;
}

}  // namespace

Provider::Provider(Query* dataSet, QString name) : query_(dataSet), name_(std::move(name)) {}

Connection& Provider::connection() const
{
    if (!query_ || !query_->connection())
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(name_));
    return *query_->connection();
}

QString Provider::resolveTableName()
{
    QString t = table_;
    if (onGetTableName && query_) onGetTableName(*this, *query_, t);
    if (t.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Unable to resolve record. Table name not found").arg(name_));
    return t.trimmed();
}

std::vector<FieldDescription> Provider::openData(const QString& commandText)
{
    // Called only for its check, so it raises before the query is touched when there is no query
    // or no connection.
    connection();
    // The text is replaced only when it differs, since setSQL closes the query and rebuilds its
    // parameters.
    if (!commandText.isEmpty() && commandText != query_->sql()) query_->setSQL(commandText);
    query_->close();
    query_->open();  // afterOpen runs here: windows set flags and marks
    std::vector<FieldDescription> out;
    out.reserve(query_->fieldCount());
    for (const Field& f : query_->fields())
        out.push_back(FieldDescription{f.fieldName(), f.columnType(), f.providerFlags(), f.required()});
    // open has already loaded the first row, so the first fetchRow must not call next.
    firstRowPending_ = !query_->eof();
    return out;
}

bool Provider::fetchRow(std::vector<QVariant>& row)
{
    if (!query_ || !query_->active()) return false;
    if (firstRowPending_) firstRowPending_ = false;
    else query_->next();
    if (query_->eof()) {
        // Reaching the end closes the query, so hasMoreRows is false afterwards.
        query_->close();
        return false;
    }
    const int n = query_->fieldCount();
    row.resize(n);
    for (int i = 0; i < n; ++i) row[i] = query_->field(i).value();
    return true;
}

bool Provider::hasMoreRows() const { return query_ && query_->active() && !query_->eof(); }

void Provider::closeData()
{
    firstRowPending_ = false;
    if (query_) query_->close();
}

std::optional<std::vector<QVariant>> Provider::fetchRecord(const std::vector<FieldDescription>& fields,
                                                           const std::vector<QVariant>& values)
{
    Connection& c = connection();
    // The list's own statement narrowed to the key keeps joined and computed
    // columns right.
    QString where;
    std::vector<std::pair<QString, QVariant>> binds;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!(fields[i].flags & pfInKey)) continue;
        // Key parameters are named by the field's 1-based position, for example ARVEN_KEY_1 for
        // the first field.
        const QString p = QStringLiteral("ARVEN_KEY_%1").arg(i + 1);
        where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + sqlName(fields[i].name)
            + QStringLiteral(" = :") + p;
        binds.emplace_back(p, values.at(i));
    }
    if (where.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Unable to find record. No key specified").arg(name_));
    Query q(&c, name_);
    // setSQL parses the markers of both the inner statement and the ARVEN_KEY_ conditions, so
    // paramByName below finds each one.
    q.setSQL(QStringLiteral("SELECT * FROM (\n") + query_->sql() + QStringLiteral("\n) WHERE ") + where);
    for (const Param& p : query_->params()) {
        Param& np = q.paramByName(p.name());
        np.setDataType(p.dataType());
        np.setValue(p.value());
    }
    // The key values are set on parameters that the rebuild left without a declared type, so each
    // keeps the type of the fetched value.
    for (const auto& [name, value] : binds) {
        Param& np = q.paramByName(name);
        np.setValue(value);
    }
    q.open();
    if (q.eof()) return std::nullopt;
    std::vector<QVariant> row(fields.size());
    // Columns are copied by position up to the shorter of the two lengths, and any extra slots
    // stay invalid.
    for (int i = 0; i < q.fieldCount() && i < static_cast<int>(row.size()); ++i) row[i] = q.field(i).value();
    return row;
}

void Provider::applyChange(UpdateKind kind, const std::vector<FieldDescription>& fields,
                           const std::vector<QVariant>* oldValues, const std::vector<QVariant>* newValues)
{
    Connection& c = connection();
    const QString table = resolveTableName();
    Params params;
    auto bind = [&](const QString& name, const FieldDescription& f, const QVariant& v) {
        // params.add returns an existing name unchanged, so binding the same name twice keeps the
        // first type and takes the last value.
        Param& p = params.add(name, f.type.type);
        p.setValue(v);
    };
    auto whereClause = [&]() {
        QString w;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDescription& f = fields[i];
            // WhereAll depends on pfInWhere, which SetFlagKey removes from every non-key field.
            const bool use = mode_ == UpdateMode::WhereKeyOnly ? (f.flags & pfInKey) : (f.flags & pfInWhere);
            if (!use) continue;
            if (!w.isEmpty()) w += QStringLiteral(" AND ");
            const QVariant& old = oldValues->at(i);
            // A null old value can never match with '=', so it becomes IS NULL and binds nothing.
            if (isNull(old)) {
                w += sqlName(f.name) + QStringLiteral(" IS NULL");
            } else {
                const QString p = paramName(f, static_cast<int>(i), "OLD_");
                w += sqlName(f.name) + QStringLiteral(" = :") + p;
                bind(p, f, old);
            }
        }
        if (w.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: Unable to find record. No key specified").arg(name_));
        return w;
    };

    QString text;
    switch (kind) {
    case UpdateKind::Modify: {
        QString set;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDescription& f = fields[i];
            // Only pfInUpdate fields whose value differs from the fetched one are set; if only QTY
            // changed and ID is the key, this yields UPDATE T SET QTY = :QTY WHERE ID = :OLD_ID.
            if (!(f.flags & pfInUpdate) || sameValue(oldValues->at(i), newValues->at(i))) continue;
            const QString p = paramName(f, static_cast<int>(i));
            if (!set.isEmpty()) set += QStringLiteral(", ");
            set += sqlName(f.name) + QStringLiteral(" = :") + p;
            bind(p, f, newValues->at(i));
        }
        if (set.isEmpty()) return;  // nothing the table holds has changed
        text = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + set + QStringLiteral(" WHERE ")
            + whereClause();
        break;
    }
    case UpdateKind::Insert: {
        QString cols, vals;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDescription& f = fields[i];
            // An insert sends every pfInUpdate field, nulls included, whether or not it changed.
            if (!(f.flags & pfInUpdate)) continue;
            const QString p = paramName(f, static_cast<int>(i));
            if (!cols.isEmpty()) { cols += QStringLiteral(", "); vals += QStringLiteral(", "); }
            cols += sqlName(f.name);
            vals += QLatin1Char(':') + p;
            bind(p, f, newValues->at(i));
        }
        if (cols.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: No fields to insert").arg(name_));
        text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols + QStringLiteral(") VALUES (")
            + vals + QLatin1Char(')');
        break;
    }
    case UpdateKind::Delete:
        text = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + whereClause();
        break;
    }
    const qint64 rows = c.execSQL(text, params);
    // The affected-row count is checked for updates and deletes only, never for an insert.
    if (kind != UpdateKind::Insert && rows == 0) throw EDatabaseError(kRecordChangedMessage);
}

}  // namespace arven::data
