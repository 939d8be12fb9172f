// Statements on a PostgreSQL connection: the translated SQL (queries, DML,
// DDL), commands (ALTER SESSION SET NLS_..., the extensions' handlers such as
// SET ROLE), COMMIT / ROLLBACK and PL/SQL blocks (one transaction, or a
// savepoint inside one, per block).
//
// Binding: numbers go as int8 / numeric, dates as timestamp, texts untyped so
// that the server reads them as the column they meet (Oracle converts a text
// compared with a number); an empty text is null. Fetching: a column of a
// table or view gets the field type of its declared type (NUMERIC(p,s) reads
// as NUMBER(p,s), TIMESTAMP as DATE, TEXT as CLOB); an expression the
// translator's inferred type or its server type. An empty text read is null.
//
// A query or DML statement run a second time is prepared on the server
// (PQprepare, then PQexecPrepared): from then on the server neither parses
// nor analyses it again. Not on its first run: most texts run once (DDL,
// search dialogs' dynamic texts) and a separate prepare would only add a
// round trip to them. A statement is prepared for the parameter types of
// its binds; binds of other types (a null, then a number) get a statement
// of their own, up to kTypeVariants of them, past which they run unprepared.
// The prepared statements go with the statement (DEALLOCATE), which goes
// when the statement cache that holds it evicts it (statement_cache.h).
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/pg/pg_conn.h"
#include "platform/sql/driver_parts.h"
#include "platform/sql/plsql_block.h"
#include "platform/sql/tokenizer.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>

namespace arven::pg {

namespace {

// Prepared statements per server statement, one per set of bind types.
constexpr size_t kTypeVariants = 4;

constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701,
              kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700;


QByteArray shortestDouble(double d)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QByteArray(buf, static_cast<int>(r.ptr - buf));
}

QByteArray dateText(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(); }

QDateTime parseDate(const char* s, int len)
{
    const QString t = QString::fromLatin1(s, len);
    QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt;
}

data::ColumnType declaredTypeOf(Oid type, int mod)
{
    switch (type) {
    case kNumeric:
        if (mod >= 4) {
            const int p = ((mod - 4) >> 16) & 0xffff;
            const int s = (mod - 4) & 0xffff;
            return data::mapDeclaredType(QStringLiteral("NUMBER(%1,%2)").arg(p).arg(s));
        }
        return data::mapDeclaredType(QStringLiteral("NUMBER"));
    case kVarchar:
        return data::mapDeclaredType(mod >= 4 ? QStringLiteral("VARCHAR2(%1)").arg(mod - 4) : QStringLiteral("VARCHAR2"));
    case kBpchar:
        return data::mapDeclaredType(mod >= 4 ? QStringLiteral("CHAR(%1)").arg(mod - 4) : QStringLiteral("CHAR"));
    case kText: return data::mapDeclaredType(QStringLiteral("CLOB"));
    case kTimestamp: case kTimestamptz: case kDate: return data::mapDeclaredType(QStringLiteral("DATE"));
    case kBytea: return data::mapDeclaredType(QStringLiteral("BLOB"));
    case kFloat4: case kFloat8: return data::mapDeclaredType(QStringLiteral("FLOAT"));
    case kInt2: case kInt4: case kInt8: return data::mapDeclaredType(QStringLiteral("NUMBER(18)"));
    default: return {};
    }
}

data::FieldType expressionTypeOf(Oid type)
{
    switch (type) {
    case kNumeric: case kInt2: case kInt4: case kInt8: case kFloat4: case kFloat8: case kBool:
        return data::FieldType::Float;
    case kTimestamp: case kTimestamptz: case kDate: return data::FieldType::DateTime;
    case kBytea: return data::FieldType::Blob;
    default: return data::FieldType::String;
    }
}

// The parameters $N each server statement of a translation names.
std::vector<bool> usedParams(const QString& sql, int count)
{
    std::vector<bool> used(count, false);
    for (int i = 0; i < sql.size(); ++i) {
        if (sql[i] != QLatin1Char('$')) continue;
        int j = i + 1;
        int n = 0;
        while (j < sql.size() && sql[j].isDigit()) n = n * 10 + sql[j++].digitValue();
        if (j > i + 1 && n >= 1 && n <= count) used[n - 1] = true;
    }
    return used;
}

class PgStatement : public data::DriverStatement {
public:
    PgStatement(std::shared_ptr<PgConn> conn, const QString& text)
        : conn_(std::move(conn)), tr_(sql::translate(text, *conn_, sql::Target::Postgres))
    {
        for (const QString& s : tr_.sql) used_.push_back(usedParams(s, static_cast<int>(tr_.params.size())));
        prepared_.resize(tr_.sql.size());
        untypedAsText_.assign(tr_.sql.size(), false);
    }
    ~PgStatement() override { forgetPrepared(); }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    const sql::Translation& translation() const { return tr_; }
    QString translatedText() const override { return tr_.sql.join(QStringLiteral(";\n")); }
    bool returnsRows() const override { return tr_.kind == sql::StatementKind::Query; }
    const std::vector<data::ColumnInfo>& columns() const override { return columns_; }
    qint64 rowsAffected() const override { return rowsAffected_; }
    void reset() override
    {
        result_ = PgResult();
        row_ = 0;
        rows_ = 0;
    }

    void execute(const data::Params& params) override
    {
        reset();
        rowsAffected_ = 0;
        bind(params);
        // Defaults and views read the clock on the server: give it ours.
        if (conn_->options.clock && tr_.kind == sql::StatementKind::Dml) conn_->shareClock();
        ++runs_;
        try {
            runAll();
        } catch (const EDatabaseError& e) {
            // nextval('S.Q') of a missing sequence names it as a relation.
            if (e.message().startsWith(QLatin1String("ORA-00942")))
                for (const QString& s : tr_.sequences)
                    if (e.message().contains(QLatin1Char('"') + s + QLatin1Char('"')))
                        throw EDatabaseError(QStringLiteral("ORA-02289: sequence does not exist (%1)").arg(s));
            throw;
        }
        if (tr_.kind == sql::StatementKind::Ddl) conn_->reloadCatalog();
        if (result_.get()) {
            rows_ = PQntuples(result_.get());
            if (!described_) describe();
        }
    }

    bool fetch(std::vector<QVariant>& row) override
    {
        if (!result_.get() || row_ >= rows_) return false;
        const int n = static_cast<int>(columns_.size());
        row.resize(n);
        pg_result* r = result_.get();
        for (int c = 0; c < n; ++c) row[c] = value(r, row_, c);
        ++row_;
        return true;
    }

private:
    void bind(const data::Params& params)
    {
        const size_t n = tr_.params.size();
        values_.assign(n, {});
        nulls_.assign(n, true);
        types_.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const QString& name = tr_.params[i];
            if (name == QLatin1String(sql::kSysdateBind)) {
                types_[i] = kTimestamp;
                if (conn_->options.clock) {
                    values_[i] = dateText(conn_->options.clock());
                    nulls_[i] = false;
                }
                continue;
            }
            const data::Param* p = params.findParam(name);
            if (!p) throw EDatabaseError(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(name));
            const QVariant& v = p->value();
            if (data::isNull(v)) {
                const data::FieldType t = p->dataType();
                types_[i] = data::isIntegerType(t) ? kInt8 : data::isFloatType(t) ? kNumeric : data::isDateType(t) ? kTimestamp : 0;
                continue;
            }
            nulls_[i] = false;
            switch (v.typeId()) {
            case QMetaType::QString:
                values_[i] = v.toString().toUtf8();
                if (values_[i].isEmpty()) nulls_[i] = true;
                break;
            case QMetaType::Bool:
                values_[i] = v.toBool() ? "1" : "0";
                types_[i] = kInt8;
                break;
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
            case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
                values_[i] = QByteArray::number(v.toLongLong());
                types_[i] = kInt8;
                break;
            case QMetaType::Double: case QMetaType::Float: {
                const double d = v.toDouble();
                if (!std::isfinite(d)) throw EDatabaseError(QStringLiteral("ORA-01426: numeric overflow (:%1)").arg(name));
                values_[i] = shortestDouble(d);
                types_[i] = kNumeric;
                break;
            }
            case QMetaType::QDateTime:
                values_[i] = dateText(v.toDateTime());
                types_[i] = kTimestamp;
                break;
            case QMetaType::QDate:
                values_[i] = dateText(QDateTime(v.toDate(), QTime(0, 0)));
                types_[i] = kTimestamp;
                break;
            case QMetaType::QByteArray:
                values_[i] = "\\x" + v.toByteArray().toHex();
                types_[i] = kBytea;
                break;
            default:
                values_[i] = data::valueToString(v).toUtf8();
                if (values_[i].isEmpty()) nulls_[i] = true;
                break;
            }
        }
    }

    // The server statements in order, as one statement (asStatement). A run
    // the server refused for a reason that a second attempt avoids (see
    // runOne) is tried once more: inside a transaction the whole of it, once
    // its savepoint has undone the first attempt.
    void runAll()
    {
        for (int attempt = 0;; ++attempt) {
            retry_ = false;
            try {
                conn_->asStatement([&] {
                    const int last = static_cast<int>(tr_.sql.size()) - 1;
                    for (int i = 0; i <= last; ++i) {
                        PgResult r = runOne(i);
                        if (tr_.kind == sql::StatementKind::Dml) rowsAffected_ += QByteArray(PQcmdTuples(r.get())).toLongLong();
                        if (i == last && tr_.kind == sql::StatementKind::Query) result_ = std::move(r);
                    }
                });
                return;
            } catch (const EDatabaseError&) {
                if (!retry_ || attempt > 0) throw;
                rowsAffected_ = 0;
            }
        }
    }

    PgResult runOne(int index, bool again = false)
    {
        const std::vector<bool>& used = used_[index];
        int count = 0;
        for (size_t k = 0; k < used.size(); ++k)
            if (used[k]) count = static_cast<int>(k) + 1;
        std::vector<QByteArray> vals(values_.begin(), values_.begin() + count);
        std::vector<bool> nulls(nulls_.begin(), nulls_.begin() + count);
        std::vector<unsigned> types(types_.begin(), types_.begin() + count);
        // A slot the statement does not name still needs a type; a bind the
        // server met only where no type shows (":X IS NULL") is read as
        // text, as Oracle reads an untyped bind.
        for (int k = 0; k < count; ++k)
            if (types[k] == 0 && (!used[k] || untypedAsText_[index])) types[k] = kText;
        try {
            if (runs_ < 2 || (tr_.kind != sql::StatementKind::Query && tr_.kind != sql::StatementKind::Dml))
                return conn_->run(tr_.sql[index], vals, nulls, types);
            const QByteArray* name = preparedFor(index, types);
            if (!name) return conn_->run(tr_.sql[index], vals, nulls, types);
            return conn_->runPrepared(*name, vals, nulls);
        } catch (const EDatabaseError& e) {
            if (again) throw;
            if (e.message().contains(QLatin1String("could not determine data type of parameter")) && !untypedAsText_[index]) {
                untypedAsText_[index] = true;
            } else if (e.message().contains(QLatin1String("cached plan must not change result type"))) {
                // A table a prepared query reads changed its columns.
                forgetPrepared();
                described_ = false;
            } else {
                throw;
            }
            // Outside a transaction nothing of this server statement stayed:
            // it alone runs again.
            if (serverInTransaction(conn_->db)) {
                retry_ = true;
                throw;
            }
            return runOne(index, true);
        }
    }

    // The name of the server statement `index` prepared for these bind
    // types, preparing it if need be; null when it runs unprepared.
    const QByteArray* preparedFor(int index, const std::vector<unsigned>& types)
    {
        if (session_ != conn_->sessionNumber()) {
            for (auto& variants : prepared_) variants.clear();
            session_ = conn_->sessionNumber();
        }
        std::vector<Prepared>& variants = prepared_[index];
        for (const Prepared& p : variants)
            if (p.types == types) return &p.name;
        if (variants.size() >= kTypeVariants) return nullptr;
        Prepared p{types, conn_->nextStatementName()};
        conn_->prepare(p.name, tr_.sql[index], types);
        variants.push_back(std::move(p));
        return &variants.back().name;
    }

    void forgetPrepared() noexcept
    {
        for (auto& variants : prepared_) {
            for (const Prepared& p : variants) conn_->deallocate(p.name, session_);
            variants.clear();
        }
    }

    void describe()
    {
        pg_result* r = result_.get();
        const int n = PQnfields(r);
        columns_.assign(n, {});
        for (int c = 0; c < n; ++c) {
            data::ColumnInfo& ci = columns_[c];
            ci.name = QString::fromUtf8(PQfname(r, c));
            const Oid type = PQftype(r, c);
            if (PQftable(r, c) != InvalidOid) ci.type = declaredTypeOf(type, PQfmod(r, c));
            if (ci.type.type == data::FieldType::Unknown) {
                switch (tr_.columnTypes.value(ci.name, sql::ValueType::Unknown)) {
                case sql::ValueType::Number: ci.type.type = data::FieldType::Float; break;
                case sql::ValueType::Text: ci.type.type = data::FieldType::String; break;
                case sql::ValueType::Date: ci.type.type = data::FieldType::DateTime; break;
                case sql::ValueType::Unknown: ci.type.type = expressionTypeOf(type); break;
                }
            }
        }
        described_ = true;
    }

    QVariant value(pg_result* r, int row, int c) const
    {
        if (PQgetisnull(r, row, c)) return {};
        const char* s = PQgetvalue(r, row, c);
        const int len = PQgetlength(r, row, c);
        const Oid type = PQftype(r, c);
        const data::FieldType t = columns_[c].type.type;
        if (type == kBytea) {
            size_t out = 0;
            unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &out);
            QByteArray bytes(reinterpret_cast<const char*>(b), static_cast<qsizetype>(out));
            PQfreemem(b);
            return bytes;
        }
        if (type == kBool) return QVariant::fromValue<qint64>(s[0] == 't' ? 1 : 0);
        if (type == kTimestamp || type == kTimestamptz || type == kDate) {
            if (data::isTextType(t)) return QString::fromLatin1(s, len);
            return parseDate(s, len);
        }
        const bool number = type == kNumeric || type == kInt2 || type == kInt4 || type == kInt8 || type == kFloat4 || type == kFloat8;
        if (number) {
            const QByteArray text(s, len);
            if (data::isIntegerType(t)) {
                bool ok = false;
                const qint64 v = text.toLongLong(&ok);
                return QVariant::fromValue<qint64>(ok ? v : std::llround(text.toDouble()));
            }
            if (data::isTextType(t)) return data::formatGeneral(text.toDouble());
            return text.toDouble();
        }
        if (len == 0) return {};  // Oracle has no empty text
        const QString text = QString::fromUtf8(s, len);
        if (data::isDateType(t)) {
            const QDateTime dt = parseDate(s, len);
            if (dt.isValid()) return dt;
        }
        return text;
    }

    std::shared_ptr<PgConn> conn_;
    sql::Translation tr_;
    std::vector<std::vector<bool>> used_;
    std::vector<QByteArray> values_;
    std::vector<bool> nulls_;
    std::vector<unsigned> types_;
    struct Prepared {
        std::vector<unsigned> types;
        QByteArray name;
    };
    std::vector<std::vector<Prepared>> prepared_;  // per server statement
    quint64 session_ = 0;                           // the session prepared_ belongs to
    int runs_ = 0;
    std::vector<bool> untypedAsText_;  // per server statement: once the server could not type a bind
    bool retry_ = false;
    std::vector<data::ColumnInfo> columns_;
    bool described_ = false;
    PgResult result_;
    int row_ = 0;
    int rows_ = 0;
    qint64 rowsAffected_ = 0;
};

using SimpleStatement = sql::OwnStatement<PgConn>;

class CommandStatement : public SimpleStatement {
public:
    using SimpleStatement::SimpleStatement;
    void execute(const data::Params&) override
    {
        checkOpen();
        sql::runCommand(conn_->session, conn_->options.extensions.get(), text_);
    }
};

using TransactionStatement = sql::EndTransactionStatement<PgConn>;

class PlsqlStatement : public SimpleStatement {
public:
    PlsqlStatement(std::shared_ptr<PgConn> conn, QString text)
        : SimpleStatement(std::move(conn), std::move(text)), block_(sql::PlsqlBlock::parse(text_)) {}
    void execute(const data::Params& params) override
    {
        checkOpen();
        rows_ = 0;
        PgConn& c = *conn_;
        // The block is one statement: all of it or nothing (up to its own COMMITs).
        const bool own = !serverInTransaction(c.db);
        if (own) c.runRaw("BEGIN");
        else c.runRaw("SAVEPOINT \"ORA$BLOCK\"");
        ++c.blockDepth;
        try {
            rows_ = block_->run(c.session, params);
            --c.blockDepth;
            if (serverInTransaction(c.db)) {
                if (c.userTransaction) c.runRaw("RELEASE SAVEPOINT \"ORA$BLOCK\"");
                else c.commit();
            }
        } catch (...) {
            --c.blockDepth;
            try {
                if (c.db && serverInTransaction(c.db)) {
                    if (own || !c.userTransaction) c.runRaw("ROLLBACK");
                    else {
                        c.runRaw("ROLLBACK TO SAVEPOINT \"ORA$BLOCK\"");
                        c.runRaw("RELEASE SAVEPOINT \"ORA$BLOCK\"");
                    }
                    c.restoreSession();
                }
            } catch (...) {
            }
            throw;
        }
    }

private:
    std::unique_ptr<sql::PlsqlBlock> block_;
};

}  // namespace

std::unique_ptr<data::DriverStatement> makeStatement(const std::shared_ptr<PgConn>& conn, const QString& text)
{
    if (!conn->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (sql::isPlsqlBlock(text)) return std::make_unique<PlsqlStatement>(conn, text);
    auto st = std::make_unique<PgStatement>(conn, text);
    switch (st->translation().kind) {
    case sql::StatementKind::Command: return std::make_unique<CommandStatement>(conn, text);
    case sql::StatementKind::Commit: return std::make_unique<TransactionStatement>(conn, text, true);
    case sql::StatementKind::Rollback: return std::make_unique<TransactionStatement>(conn, text, false);
    default: return st;
    }
}

}  // namespace arven::pg
