// Registration of the ora_* SQL functions and of the extension functions.
#include "platform/sql/ora_functions.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/sql/sqlite_conn.h"

#include <sqlite3.h>

namespace arven::sql {

namespace {

SqliteConn* connOf(sqlite3_context* ctx) { return static_cast<SqliteConn*>(sqlite3_user_data(ctx)); }

void resultError(sqlite3_context* ctx, const QString& msg)
{
    const QByteArray m = msg.toUtf8();
    sqlite3_result_error(ctx, m.constData(), m.size());
}

template <typename F>
void guarded(sqlite3_context* ctx, F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        resultError(ctx, e.message());
    } catch (const std::exception& e) {
        resultError(ctx, QString::fromUtf8(e.what()));
    } catch (...) {
        resultError(ctx, QStringLiteral("unknown error in SQL function"));
    }
}

QString textArg(sqlite3_value* v)
{
    const void* p = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] {
        const StatementClock& c = connOf(ctx)->sysdate();
        sqlite3_result_text(ctx, c.text.constData(), c.text.size(), SQLITE_TRANSIENT);
    });
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QString& u = connOf(ctx)->user;
    if (u.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_text16(ctx, u.utf16(), static_cast<int>(u.size() * 2), SQLITE_TRANSIENT);
}

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { sqlite3_result_int64(ctx, connOf(ctx)->nextval(textArg(argv[0]))); });
}

void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { sqlite3_result_int64(ctx, connOf(ctx)->currval(textArg(argv[0]))); });
}

struct ExtFn {
    SqliteConn* conn;
    const FunctionDef* def;
    QString name;
};

void fnExtension(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* e = static_cast<ExtFn*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] {
        std::vector<QVariant> args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i) args.push_back(valueToVariant(argv[i]));
        resultVariant(ctx, e->def->fn(e->conn->session, args));
    });
}

void destroyExtFn(void* p) { delete static_cast<ExtFn*>(p); }

void reg(sqlite3* db, const char* name, int argc, void (*fn)(sqlite3_context*, int, sqlite3_value**), SqliteConn* conn,
         bool deterministic = true)
{
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc = sqlite3_create_function_v2(db, name, argc, flags, conn, fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw EDatabaseError(QStringLiteral("Cannot register SQL function %1").arg(QLatin1String(name)));
}

}  // namespace

QVariant valueToVariant(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qint64>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int len = sqlite3_value_bytes(v);
        if (looksLikeDate(s, len)) {
            QDateTime dt = textToDate(s, len);
            if (dt.isValid()) return dt;
        }
        return QString::fromUtf8(s, len);
    }
    case SQLITE_BLOB: {
        const void* b = sqlite3_value_blob(v);
        return QByteArray(static_cast<const char*>(b), sqlite3_value_bytes(v));
    }
    default: return {};
    }
}

void resultVariant(sqlite3_context* ctx, const QVariant& v)
{
    if (data::isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.isEmpty()) sqlite3_result_null(ctx);
        else sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Bool: sqlite3_result_int(ctx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_result_double(ctx, v.toDouble()); return;
    case QMetaType::QDateTime: {
        const QByteArray t = dateToText(v.toDateTime());
        sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray t = dateToText(QDateTime(v.toDate(), QTime(0, 0)));
        sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString s = data::valueToString(v);
        if (s.isEmpty()) sqlite3_result_null(ctx);
        else sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    }
}

void registerOraFunctions(sqlite3* db, SqliteConn* conn)
{
    // SYSDATE and USER are constant within a statement, so deterministic is
    // not claimed for them (SQLite would fold them across statements otherwise).
    reg(db, "ora_sysdate", 0, fnSysdate, conn, false);
    reg(db, "ora_user", 0, fnUser, conn, false);
    reg(db, "ora_nextval", 1, fnNextval, conn, false);
    reg(db, "ora_currval", 1, fnCurrval, conn, false);
}

void registerExtensionFunctions(sqlite3* db, SqliteConn* conn)
{
    if (!conn->extensions) return;
    const auto& fns = conn->extensions->functions();
    for (auto it = fns.cbegin(); it != fns.cend(); ++it) {
        auto* e = new ExtFn{conn, &it.value(), it.key()};
        const QByteArray name = extensionFunctionName(it.key()).toUtf8();
        const int flags = SQLITE_UTF8 | (it.value().deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, name.constData(), it.value().argCount, flags, e, fnExtension,
                                                  nullptr, nullptr, destroyExtFn);
        if (rc != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Cannot register SQL function %1").arg(it.key()));
    }
}

}  // namespace arven::sql
