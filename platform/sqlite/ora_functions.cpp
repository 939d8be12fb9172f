// Registers the ora_* SQL functions of the function table on a connection
// (each row's implementation found by its SQL name), and converts between SQLite values and QVariant for them and for the
// extension functions. The functions themselves are in ora_*_functions.cpp;
// Oracle's semantics throughout: empty text is null (no function returns ''),
// dates are texts 'YYYY-MM-DD HH:MM:SS', numbers in text convert implicitly
// (ORA-01722 when they are not numbers), SYSDATE is fixed per statement.
#include "platform/sqlite/ora_functions.h"

#include "platform/data/value.h"
#include "platform/sql/ora_function_table.h"
#include "platform/sqlite/ora_function_impls.h"
#include "platform/sqlite/ora_function_support.h"

namespace arven::sql {

using orafn::resultDate;
using orafn::resultText;

namespace {

using Impl = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Implementation {
    const char* sqlName;
    Impl impl;
};

// The implementation of each SQL function of the table that SQLite lacks.
const Implementation kImplementations[] = {
    {"ora_sign", orafn::fnSign},
    {"ora_ceil", orafn::fnCeil},
    {"ora_floor", orafn::fnFloor},
    {"ora_mod", orafn::fnMod},
    {"ora_remainder", orafn::fnRemainder},
    {"ora_power", orafn::fnPower},
    {"ora_sqrt", orafn::fnSqrt},
    {"ora_exp", orafn::fnExp},
    {"ora_ln", orafn::fnLn},
    {"ora_log", orafn::fnLog},
    {"ora_round", orafn::fnRound},
    {"ora_trunc", orafn::fnTrunc},
    {"ora_greatest", orafn::fnGreatest},
    {"ora_least", orafn::fnLeast},
    {"ora_upper", orafn::fnUpper},
    {"ora_lower", orafn::fnLower},
    {"ora_initcap", orafn::fnInitcap},
    {"ora_substr", orafn::fnSubstr},
    {"ora_instr", orafn::fnInstr},
    {"ora_length", orafn::fnLength},
    {"ora_lengthb", orafn::fnLengthb},
    {"ora_lpad", orafn::fnLpad},
    {"ora_rpad", orafn::fnRpad},
    {"ora_ltrim", orafn::fnLtrim},
    {"ora_rtrim", orafn::fnRtrim},
    {"ora_replace", orafn::fnReplace},
    {"ora_translate", orafn::fnTranslate},
    {"ora_chr", orafn::fnChr},
    {"ora_ascii", orafn::fnAscii},
    {"ora_trim", orafn::fnTrim},
    {"ora_concat", orafn::fnConcat},
    {"ora_add", orafn::fnAdd},
    {"ora_sub", orafn::fnSub},
    {"ora_div", orafn::fnDiv},
    {"ora_to_char", orafn::fnToChar},
    {"ora_to_date", orafn::fnToDate},
    {"ora_to_number", orafn::fnToNumber},
    {"ora_add_months", orafn::fnAddMonths},
    {"ora_months_between", orafn::fnMonthsBetween},
    {"ora_last_day", orafn::fnLastDay},
    {"ora_extract", orafn::fnExtract},
    {"ora_sys_context", orafn::fnSysContext},
    {"ora_userenv", orafn::fnSysContext},
    {"ora_sysdate", orafn::fnSysdate},
    {"ora_user", orafn::fnUser},
    {"ora_nextval", orafn::fnNextval},
    {"ora_currval", orafn::fnCurrval},
    {"ora_raise", orafn::fnRaise},
};

// A row without an implementation here would leave every statement calling
// it failing with "no such function"; the open refuses instead.
Impl implementationOf(const char* sqlName)
{
    for (const Implementation& i : kImplementations)
        if (qstrcmp(i.sqlName, sqlName) == 0) return i.impl;
    throw EDatabaseError(QStringLiteral("No SQLite implementation of SQL function %1").arg(QLatin1String(sqlName)));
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
    case QMetaType::QString: resultText(ctx, v.toString()); return;
    case QMetaType::Bool: sqlite3_result_int(ctx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_result_double(ctx, v.toDouble()); return;
    case QMetaType::QDateTime: resultDate(ctx, v.toDateTime()); return;
    case QMetaType::QDate: resultDate(ctx, QDateTime(v.toDate(), QTime(0, 0))); return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
        return;
    }
    default: resultText(ctx, data::valueToString(v)); return;
    }
}

void registerOraFunctions(sqlite3* db, SqliteConn* conn)
{
    const std::span<const OraFunction> table = oraFunctionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const OraFunction& f = table[i];
        if (f.engineOwn) continue;
        // Rows sharing a SQLite function register it once, for all their argument counts.
        bool seen = false;
        for (size_t k = 0; k < i && !seen; ++k) seen = qstrcmp(table[k].sqlName, f.sqlName) == 0;
        if (seen) continue;
        int lo = f.minArgs;
        int hi = f.maxArgs;
        for (size_t k = i + 1; k < table.size(); ++k) {
            if (qstrcmp(table[k].sqlName, f.sqlName) != 0) continue;
            lo = qMin(lo, table[k].minArgs);
            hi = (hi < 0 || table[k].maxArgs < 0) ? -1 : qMax(hi, table[k].maxArgs);
        }
        const Impl impl = implementationOf(f.sqlName);
        const int flags = SQLITE_UTF8 | (f.readsSession ? 0 : SQLITE_DETERMINISTIC);
        const auto reg = [&](int argc) {
            const int rc = sqlite3_create_function_v2(db, f.sqlName, argc, flags, conn, impl, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                throw EDatabaseError(QStringLiteral("Cannot register SQL function %1").arg(QLatin1String(f.sqlName)));
        };
        if (hi < 0) reg(-1);
        else
            for (int n = lo; n <= hi; ++n) reg(n);
    }
}

}  // namespace arven::sql
