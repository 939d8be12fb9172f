// A SQLite statement for Oracle text: translated once, prepared (queries and
// DML at once, DDL step by step), bound by name (dates as date texts), run in
// a transaction of its own when no user transaction is open, and read with
// typed columns (the translator's types, declared types, else the values'
// own).
#include "platform/sqlite/sqlite_conn.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"

#include <sqlite3.h>

#include <cmath>

namespace arven::sql {

namespace {

// Maps a null pointer, which the column-name call may return, to a null QString.
QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

}  // namespace

// Translation runs once here, and every later execute reuses tr_ and the prepared handles, one per
// translated text.
SqliteStatement::SqliteStatement(std::shared_ptr<SqliteConn> conn, const QString& oracleText)
    : conn_(std::move(conn)), original_(oracleText)
{
    tr_ = translate(oracleText, *conn_);
    // Each slot stays empty until prepareOne fills it.
    prepared_.resize(tr_.sql.size());
    // Queries and DML are prepared now so that errors show at prepare time;
    // DDL runs statement after statement, each prepared when its turn comes.
    if (tr_.kind == StatementKind::Query || tr_.kind == StatementKind::Dml) {
        for (int i = 0; i < tr_.sql.size(); ++i) prepareOne(i);
    }
}

// A query dropped before all its rows were fetched can still hold its own transaction, taken for
// NEXTVAL; it is rolled back before the handles are finalized.
SqliteStatement::~SqliteStatement()
{
    if (ownTransaction_ && conn_->db) {
        sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (Prepared& p : prepared_)
        if (p.stmt) sqlite3_finalize(p.stmt);
}

// Returns at once for a slot already prepared, so execute can call it for every slot on every run,
// and the DDL slots, finalized after each run, are prepared again on the next one.
void SqliteStatement::prepareOne(int index)
{
    Prepared& p = prepared_[index];
    if (p.stmt) return;
    conn_->refusal.clear();
    const QByteArray sql = tr_.sql[index].toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(conn_->db, sql.constData(), sql.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = conn_->errorMessage(rc);
        sqlite3_finalize(st);
        st = nullptr;
        // A missing-table error gets one retry: the catalog is reloaded, and only when
        // ensureTempTables reports true is the text prepared again; otherwise, or when the retry
        // fails too, the message is thrown.
        if (msg.startsWith(QLatin1String("ORA-00942"))) {
            // Perhaps a global temporary table defined after this connection opened.
            conn_->reloadCatalog();
            if (conn_->ensureTempTables()) {
                rc = sqlite3_prepare_v3(conn_->db, sql.constData(), sql.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
                if (rc != SQLITE_OK) {
                    msg = conn_->errorMessage(rc);
                    sqlite3_finalize(st);
                    st = nullptr;
                }
            }
        }
        if (rc != SQLITE_OK) throw EDatabaseError(msg);
    }
    p.stmt = st;
    // A placeholder named "?N" maps to slot N-1 of tr_.params, so "?3" reads slot 2; a placeholder
    // with another name or none keeps -1, and bindAll binds it NULL.
    const int n = sqlite3_bind_parameter_count(st);
    p.slotOf.assign(n, -1);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        if (name && name[0] == '?') p.slotOf[i - 1] = std::atoi(name + 1) - 1;
    }
}

// The translated texts joined as one script.
QString SqliteStatement::translatedText() const { return tr_.sql.join(QStringLiteral(";\n")); }

bool SqliteStatement::returnsRows() const { return tr_.kind == StatementKind::Query; }

// SQLITE_STATIC makes SQLite keep pointers, not copies, so each text or byte value is first stored
// in boundTexts_ or boundBytes_, which execute clears only at the start of the next run.
void SqliteStatement::bindAll(Prepared& p, const data::Params& params)
{
    sqlite3_stmt* st = p.stmt;
    for (size_t i = 0; i < p.slotOf.size(); ++i) {
        const int idx = static_cast<int>(i) + 1;
        const int slot = p.slotOf[i];
        if (slot < 0 || slot >= tr_.params.size()) {
            sqlite3_bind_null(st, idx);
            continue;
        }
        const QString& name = tr_.params[slot];
        const data::Param* prm = nullptr;
        for (const data::Param& x : params) {
            // Names match without regard to case; comparing sizes first skips the full compare for
            // names that cannot match.
            if (x.name().size() == name.size() && x.name().compare(name, Qt::CaseInsensitive) == 0) {
                prm = &x;
                break;
            }
        }
        // A name the text uses but params lacks fails the whole execute with Oracle's ORA-01008
        // text.
        if (!prm) throw EDatabaseError(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(name));
        const QVariant& v = prm->value();
        int rc = SQLITE_OK;
        if (data::isNull(v)) {
            rc = sqlite3_bind_null(st, idx);
        } else {
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString* s = static_cast<const QString*>(v.constData());
                // An empty string binds as NULL, as Oracle treats empty text.
                if (s->isEmpty()) {
                    rc = sqlite3_bind_null(st, idx);
                } else {
                    boundTexts_.push_back(*s);
                    // The byte count is two per UTF-16 code unit.
                    rc = sqlite3_bind_text16(st, idx, boundTexts_.back().utf16(),
                                             static_cast<int>(boundTexts_.back().size() * 2), SQLITE_STATIC);
                }
                break;
            }
            case QMetaType::Bool:
                rc = sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
            case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, idx, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float: {
                // A whole number binds as an integer: compared with a text
                // column it then reads "12" (as Oracle's conversion does),
                // not "12.0"; numeric comparisons are the same either way.
                const double d = v.toDouble();
                // The 9.0e15 bound is below 2^53, so every double that passes is an exact whole
                // number that fits in 64 bits: 12.0 binds as integer 12, while 12.5 and 1e16 bind
                // as doubles.
                if (d == std::trunc(d) && std::fabs(d) < 9.0e15) rc = sqlite3_bind_int64(st, idx, static_cast<sqlite3_int64>(d));
                else rc = sqlite3_bind_double(st, idx, d);
                break;
            }
            // Dates bind as the 19-byte date text, so they compare with stored date texts in plain
            // text order.
            case QMetaType::QDateTime:
                boundBytes_.push_back(dateToText(v.toDateTime()));
                rc = sqlite3_bind_text(st, idx, boundBytes_.back().constData(), boundBytes_.back().size(), SQLITE_STATIC);
                break;
            case QMetaType::QDate:
                // A bare date binds as that date at midnight, "00:00:00".
                boundBytes_.push_back(dateToText(QDateTime(v.toDate(), QTime(0, 0))));
                rc = sqlite3_bind_text(st, idx, boundBytes_.back().constData(), boundBytes_.back().size(), SQLITE_STATIC);
                break;
            case QMetaType::QByteArray:
                boundBytes_.push_back(v.toByteArray());
                rc = sqlite3_bind_blob(st, idx, boundBytes_.back().constData(), boundBytes_.back().size(), SQLITE_STATIC);
                break;
            default: {
                // Any other type binds as its string form, and an empty result binds NULL like an
                // empty string.
                QString s = data::valueToString(v);
                if (s.isEmpty()) {
                    rc = sqlite3_bind_null(st, idx);
                } else {
                    boundTexts_.push_back(std::move(s));
                    rc = sqlite3_bind_text16(st, idx, boundTexts_.back().utf16(),
                                             static_cast<int>(boundTexts_.back().size() * 2), SQLITE_STATIC);
                }
                break;
            }
            }
        }
        if (rc != SQLITE_OK) conn_->raise(rc);
    }
}

// Only the outermost step installs this statement's clock, so statements stepped inside it by
// routines it calls keep the outer clock; the previous pointer is restored afterwards.
int SqliteStatement::step(sqlite3_stmt* st)
{
    SqliteConn& c = *conn_;
    StatementClock* saved = c.activeClock;
    if (c.stepDepth == 0) c.activeClock = &clock_;
    ++c.stepDepth;
    const int rc = sqlite3_step(st);
    --c.stepDepth;
    c.activeClock = saved;
    return rc;
}

// Runs every translated text in order. A query's last text is left on its first row for fetch;
// every other text runs to completion.
void SqliteStatement::execute(const data::Params& params)
{
    // reset() first closes a run still open from an earlier execute and commits its own
    // transaction.
    reset();
    if (!conn_->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    clock_.valid = false;
    rowsAffected_ = 0;
    // The previous run's bind buffers are released here, before bindAll fills them again.
    boundTexts_.clear();
    boundTexts_.reserve(tr_.params.size() + 1);
    boundBytes_.clear();
    boundBytes_.reserve(tr_.params.size() + 1);
    sqlite3* db = conn_->db;

    // Only a query that draws a sequence in autocommit mode takes BEGIN IMMEDIATE here; inside an
    // open transaction the statement takes none of its own.
    if (tr_.usesSequence && tr_.kind == StatementKind::Query && sqlite3_get_autocommit(db)) {
        // NEXTVAL writes: a query takes the write lock before reading so that
        // two connections never meet in a read-to-write upgrade (DML takes it
        // at its start anyway).
        conn_->execRaw("BEGIN IMMEDIATE");
        ownTransaction_ = true;
    }
    // active_ stays true while a query still holds rows, so fetch and reset know there is a run to
    // finish.
    active_ = true;
    try {
        const int last = static_cast<int>(prepared_.size()) - 1;
        for (int i = 0; i <= last; ++i) {
            prepareOne(i);
            Prepared& p = prepared_[i];
            bindAll(p, params);
            int rc = step(p.stmt);
            // Every text but the last, and all texts of DML or DDL, are stepped until done and
            // their rows are dropped.
            if (i < last || tr_.kind != StatementKind::Query) {
                while (rc == SQLITE_ROW) rc = step(p.stmt);
                if (rc != SQLITE_DONE) {
                    const QString msg = conn_->errorMessage(rc);
                    sqlite3_reset(p.stmt);
                    throw EDatabaseError(msg);
                }
                // sqlite3_changes64 counts only the latest statement's rows, so the sum covers
                // every text of a DML translation.
                if (tr_.kind == StatementKind::Dml) rowsAffected_ += sqlite3_changes64(db);
                sqlite3_reset(p.stmt);
                // DDL handles are finalized after their run, so the next execute prepares them
                // anew, one at a time, like the first run.
                if (tr_.kind == StatementKind::Ddl) {
                    sqlite3_finalize(p.stmt);
                    p.stmt = nullptr;
                }
            } else {
                // hasRow_ tells fetch whether the handle now holds a first row.
                if (rc == SQLITE_ROW) {
                    hasRow_ = true;
                } else if (rc == SQLITE_DONE) {
                    hasRow_ = false;
                } else {
                    const QString msg = conn_->errorMessage(rc);
                    sqlite3_reset(p.stmt);
                    throw EDatabaseError(msg);
                }
            }
        }
        if (tr_.kind == StatementKind::Query) {
            // Columns are described on the first run and again on any run while a type is still
            // undecided, because those types come from the first row.
            if (!described_ || hasUndecided_) describe();
            // A query with no rows ends at once: its handle is reset and its own transaction
            // committed. With rows, both wait until fetch passes the last row or reset runs.
            if (!hasRow_) {
                sqlite3_reset(prepared_.back().stmt);
                finishOwnTransaction(true);
            }
        } else {
            finishOwnTransaction(true);
            active_ = false;
            // After DDL the catalog is reloaded and ensureTempTables runs, so later statements see
            // the new schema.
            if (tr_.kind == StatementKind::Ddl) {
                conn_->reloadCatalog();
                conn_->ensureTempTables();
            }
            conn_->afterAutocommit();
        }
    } catch (...) {
        // On any failure the own transaction is rolled back, the run is marked closed, and the
        // exception goes on to the caller.
        finishOwnTransaction(false);
        active_ = false;
        hasRow_ = false;
        throw;
    }
}

// The flag is cleared first, so a failure here never makes a second attempt. A COMMIT that fails
// is followed by a ROLLBACK and raised as the error.
void SqliteStatement::finishOwnTransaction(bool ok)
{
    if (!ownTransaction_) return;
    ownTransaction_ = false;
    if (!conn_->db) return;
    if (ok) {
        const int rc = sqlite3_exec(conn_->db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = conn_->errorMessage(rc);
            sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw EDatabaseError(msg);
        }
    } else {
        sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Each column's type comes from the source column's declared type, then from the translator's type
// for that column name, else stays undecided; Boolean columns read as strings.
void SqliteStatement::describe()
{
    sqlite3_stmt* st = prepared_.back().stmt;
    const int n = sqlite3_column_count(st);
    if (!described_) {
        columns_.assign(n, {});
        conv_.assign(n, Conv::Undecided);
        hasUndecided_ = false;
        for (int i = 0; i < n; ++i) {
            data::ColumnInfo& ci = columns_[i];
            ci.name = fromUtf8(sqlite3_column_name(st, i));
            const char* decl = sqlite3_column_decltype(st, i);
            if (decl) ci.type = data::mapDeclaredType(QString::fromUtf8(decl));
            if (ci.type.type == data::FieldType::Unknown) {
                switch (tr_.columnTypes.value(ci.name, ValueType::Unknown)) {
                case ValueType::Number: ci.type.type = data::FieldType::Float; break;
                case ValueType::Text: ci.type.type = data::FieldType::String; break;
                case ValueType::Date: ci.type.type = data::FieldType::DateTime; break;
                case ValueType::Unknown: break;
                }
            }
            const data::FieldType t = ci.type.type;
            if (data::isIntegerType(t)) conv_[i] = Conv::Integer;
            else if (data::isFloatType(t)) conv_[i] = Conv::Float;
            else if (data::isDateType(t)) conv_[i] = Conv::DateTime;
            else if (t == data::FieldType::Blob) conv_[i] = Conv::Blob;
            else if (data::isTextType(t) || t == data::FieldType::Boolean) conv_[i] = Conv::String;
            else { conv_[i] = Conv::Undecided; hasUndecided_ = true; }
        }
        described_ = true;
    }
    // Undecided columns are typed again on every run from the current first row: integer and float
    // storage read as Float, blob as Blob, text as DateTime when it has a date's shape, and NULL
    // or an empty result as String.
    if (!hasUndecided_) return;
    // Columns without a known type: the first row's storage class decides.
    for (int i = 0; i < n; ++i) {
        if (conv_[i] != Conv::Undecided) continue;
        data::ColumnInfo& ci = columns_[i];
        ci.type = {};
        int storage = hasRow_ ? sqlite3_column_type(st, i) : SQLITE_NULL;
        switch (storage) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            ci.type.type = data::FieldType::Float;
            break;
        case SQLITE_BLOB:
            ci.type.type = data::FieldType::Blob;
            break;
        case SQLITE_TEXT: {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int len = sqlite3_column_bytes(st, i);
            // Only the first row is tested, so a column whose first value is a date text reads as
            // DateTime even when later values are not; columnValue returns those later values as
            // strings.
            ci.type.type = looksLikeDate(s, len) ? data::FieldType::DateTime : data::FieldType::String;
            break;
        }
        default:
            ci.type.type = data::FieldType::String;
            break;
        }
    }
}

// A NULL is always an empty QVariant, whatever the column's type.
QVariant SqliteStatement::columnValue(int i) const
{
    sqlite3_stmt* st = prepared_.back().stmt;
    const int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL) return {};
    Conv c = conv_[i];
    // An undecided column uses the type describe guessed from the first row.
    if (c == Conv::Undecided) {
        const data::FieldType t = columns_[i].type.type;
        c = t == data::FieldType::Float ? Conv::Float
            : t == data::FieldType::DateTime ? Conv::DateTime
            : t == data::FieldType::Blob ? Conv::Blob
                                          : Conv::String;
    }
    switch (c) {
    case Conv::Integer:
        if (storage == SQLITE_INTEGER) return QVariant::fromValue<qint64>(sqlite3_column_int64(st, i));
        // A float in an Integer column is rounded to nearest with halves away from zero: 2.5 reads
        // 3 and -2.5 reads -3. Text storage goes through SQLite's own integer conversion.
        if (storage == SQLITE_FLOAT) return QVariant::fromValue<qint64>(std::llround(sqlite3_column_double(st, i)));
        return QVariant::fromValue<qint64>(sqlite3_column_int64(st, i));
    case Conv::Float:
        return QVariant(sqlite3_column_double(st, i));
    case Conv::DateTime: {
        // A date text becomes a QDateTime, text without a valid date comes back unchanged as a
        // string, and numeric storage is read as a day serial.
        if (storage == SQLITE_TEXT) {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int len = sqlite3_column_bytes(st, i);
            QDateTime dt = textToDate(s, len);
            if (dt.isValid()) return dt;
            return QString::fromUtf8(s, len);
        }
        return data::fromDaySerial(sqlite3_column_double(st, i));
    }
    case Conv::Blob: {
        const void* b = sqlite3_column_blob(st, i);
        return QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(st, i));
    }
    case Conv::String:
    case Conv::Undecided:
    default:
        // Numbers in a String column read as decimal digits for integers and in formatGeneral's
        // form for floats.
        if (storage == SQLITE_INTEGER) return QString::number(sqlite3_column_int64(st, i));
        if (storage == SQLITE_FLOAT) return data::formatGeneral(sqlite3_column_double(st, i));
        {
            // column_text16 comes before column_bytes16, so the count measures the UTF-16 form;
            // halving it gives the number of QChars.
            const void* s = sqlite3_column_text16(st, i);
            const int bytes = sqlite3_column_bytes16(st, i);
            return QString(reinterpret_cast<const QChar*>(s), bytes / 2);
        }
    }
}

// Fills row from the current row and then steps ahead, so it returns true for every row read, the
// last one included; the call after the last returns false. Reaching the end resets the handle and
// commits the own transaction, and a step error rolls it back and throws.
bool SqliteStatement::fetch(std::vector<QVariant>& row)
{
    if (!active_ || !hasRow_) return false;
    if (!conn_->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    const int n = static_cast<int>(columns_.size());
    row.resize(n);
    for (int i = 0; i < n; ++i) row[i] = columnValue(i);
    sqlite3_stmt* st = prepared_.back().stmt;
    const int rc = step(st);
    if (rc == SQLITE_ROW) return true;
    hasRow_ = false;
    if (rc != SQLITE_DONE) {
        const QString msg = conn_->errorMessage(rc);
        sqlite3_reset(st);
        finishOwnTransaction(false);
        active_ = false;
        throw EDatabaseError(msg);
    }
    sqlite3_reset(st);
    finishOwnTransaction(true);
    return true;
}

// Resets every handle and commits the own transaction, ignoring a failed commit; only queries get
// afterAutocommit here, since execute calls it only for statements that are not queries.
void SqliteStatement::reset()
{
    if (active_) {
        for (Prepared& p : prepared_)
            if (p.stmt) sqlite3_reset(p.stmt);
        try {
            finishOwnTransaction(true);
        } catch (...) {
        }
        if (tr_.kind == StatementKind::Query) conn_->afterAutocommit();
    }
    active_ = false;
    hasRow_ = false;
}

}  // namespace arven::sql
