// Runs a parsed block: nested blocks with their exception handlers,
// statements, cursors and their attributes, binds of the caller and of the
// block's variables, and the evaluation of simple expressions (others run as
// queries on DUAL through the session).
#include "platform/sql/plsql_runner.h"

#include "platform/data/value.h"
#include "platform/sql/plsql_values.h"

#include <exception>
#include <optional>

namespace arven::sql::plsql {

namespace {

// The state of one cursor during a run, reset to these defaults whenever the cursor closes. `next`
// is the index of the row the next FETCH returns, and so also the number of rows fetched, which
// %ROWCOUNT reports.
struct CursorState {
    bool open = false;
    ResultSet rows;
    size_t next = 0;
    bool fetched = false;   // a FETCH ran since OPEN
    bool found = false;     // the last FETCH returned a row
};

class Runner {
public:
    Runner(const Program& p, Session& s, const data::Params& binds)
        : prog_(p), session_(s), binds_(binds), slots_(p.variables.size()), cursors_(p.cursors.size())
    {
    }

    // The result is the row count of the last DML statement run, or 0 if there was none. SELECT
    // INTO and cursors leave it unchanged.
    qint64 run()
    {
        runBlock(*prog_.root);
        return lastDml_;
    }

private:
    // ---- blocks ---------------------------------------------------------
    void runBlock(const Block& b)
    {
        // Local cursors close when their block ends, however it ends.
        struct CloseCursors {
            Runner& r;
            const Block& b;
            ~CloseCursors()
            {
                // The block's cursors are reset on normal exit, on an exception and after a
                // handler ends. A later OPEN of the same cursor therefore never meets
                // CURSOR_ALREADY_OPEN.
                for (int c : b.cursors) r.cursors_[c] = CursorState{};
            }
        } closer{*this, b};
        // Variables are nulled and initialized in declaration order each time the block runs, so
        // an initializer sees the variables declared before it. These steps run outside the try
        // below, so a VALUE_ERROR from coercing an initializer is not caught by this block's own
        // handlers.
        for (const auto& [slot, init] : b.variables) {
            slots_[slot] = QVariant();
            if (init) assign(slot, eval(*init));
        }
        if (b.handlers.empty()) {
            runList(b.body);
            return;
        }
        // Only PlsqlError carries a name. Any other EDatabaseError, including the ORA-20xxx of
        // RAISE_APPLICATION_ERROR and errors from the session, leaves `name` empty and only an
        // OTHERS handler catches it. Other exception types pass through.
        std::exception_ptr caught;
        QString name;
        try {
            runList(b.body);
        } catch (const PlsqlError& e) {
            caught = std::current_exception();
            name = e.name();
        } catch (const EDatabaseError&) {
            caught = std::current_exception();
        }
        if (!caught) return;
        const Handler* handler = nullptr;
        // The first handler in declaration order that names the exception or is OTHERS wins. With
        // none, the original exception is rethrown unchanged.
        for (const Handler& h : b.handlers) {
            if ((!name.isEmpty() && h.names.contains(name)) || h.others) {
                handler = &h;
                break;
            }
        }
        if (!handler) std::rethrow_exception(caught);
        // The exception stays on `handling_` while its handler runs, so a bare RAISE inside
        // rethrows this exact one. Pop removes it even when the handler throws.
        handling_.push_back(caught);
        struct Pop {
            std::vector<std::exception_ptr>& v;
            ~Pop() { v.pop_back(); }
        } pop{handling_};
        runList(handler->body);
    }

    void runList(const StmtList& list)
    {
        for (const auto& s : list) runStmt(*s);
    }

    // ---- statements -----------------------------------------------------
    void runStmt(const Stmt& s)
    {
        switch (s.kind) {
        case Stmt::Kind::Null:
            return;
        case Stmt::Kind::Assign:
            assign(s.slot, eval(*s.expr));
            return;
        case Stmt::Kind::Call: {
            std::vector<QVariant> args;
            args.reserve(s.args.size());
            for (const auto& a : s.args) args.push_back(plain(eval(*a)));
            session_.callProcedure(s.name, args);
            return;
        }
        case Stmt::Kind::RaiseAppError: {
            const QVariant code = eval(*s.args[0]);
            const QVariant msg = eval(*s.args[1]);
            // The code is coerced to a number and truncated, and null counts as 0, which fails the
            // range check. With -20001 and 'bad' the message is "ORA-20001: bad".
            const qint64 n = data::isNull(code) ? 0 : static_cast<qint64>(coerce(code, VarType::Number).toDouble());
            if (n > -20000 || n < -20999)
                raiseNamed(QLatin1String(kValueError), QStringLiteral("RAISE_APPLICATION_ERROR needs a number from -20999 to -20000"));
            throw EDatabaseError(QStringLiteral("ORA-%1: %2").arg(-n).arg(data::valueToString(msg)));
        }
        case Stmt::Kind::Dml: {
            const qint64 n = session_.exec(s.sql.text, bindsFor(s.sql));
            sqlRowCount_ = n;
            lastDml_ = n;
            return;
        }
        case Stmt::Kind::SelectInto: {
            // SQL%ROWCOUNT stays null if the query itself fails. The named errors are raised after
            // it is set to 0 or to the row count, so handlers can read it.
            sqlRowCount_ = QVariant();
            const ResultSet rs = session_.query(s.sql.text, bindsFor(s.sql));
            if (rs.rows.empty()) {
                sqlRowCount_ = qint64(0);
                raiseNamed(QLatin1String(kNoDataFound));
            }
            if (rs.rows.size() > 1) {
                sqlRowCount_ = qint64(rs.rows.size());
                raiseNamed(QLatin1String(kTooManyRows));
            }
            storeRow(rs.rows.front(), s.into);
            sqlRowCount_ = qint64(1);
            return;
        }
        case Stmt::Kind::Open: {
            CursorState& c = cursors_[s.cursor];
            if (c.open) raiseNamed(QLatin1String(kCursorAlreadyOpen));
            const Cursor& def = prog_.cursors[s.cursor];
            // Arguments go into the cursor's parameter variables first, so the query's binds read
            // them. All rows are fetched at OPEN. The new state is built aside and moved in, so a
            // failing query leaves the cursor closed.
            for (size_t i = 0; i < def.paramSlots.size(); ++i) assign(def.paramSlots[i], eval(*s.args[i]));
            CursorState fresh;
            fresh.rows = session_.query(def.query.text, bindsFor(def.query));
            fresh.open = true;
            c = std::move(fresh);
            return;
        }
        case Stmt::Kind::Fetch: {
            CursorState& c = cursors_[s.cursor];
            if (!c.open) raiseNamed(QLatin1String(kInvalidCursor));
            c.fetched = true;
            if (c.next < c.rows.rows.size()) {
                // The INTO variables keep their values when nothing is left.
                storeRow(c.rows.rows[c.next], s.into);
                ++c.next;
                c.found = true;
            } else {
                c.found = false;
            }
            return;
        }
        case Stmt::Kind::Close: {
            CursorState& c = cursors_[s.cursor];
            if (!c.open) raiseNamed(QLatin1String(kInvalidCursor));
            c = CursorState{};
            return;
        }
        case Stmt::Kind::If:
            // Branches are tried in order. A null condition counts as not true.
            for (const auto& [cond, body] : s.branches) {
                if (isTrue(eval(*cond))) {
                    runList(body);
                    return;
                }
            }
            if (s.hasElse) runList(s.elseBody);
            return;
        case Stmt::Kind::Commit:
            session_.commit();
            return;
        case Stmt::Kind::Rollback:
            session_.rollback();
            return;
        case Stmt::Kind::Block:
            runBlock(*s.block);
            return;
        case Stmt::Kind::Raise:
            // A bare RAISE rethrows the exception of the innermost running handler.
            if (s.name.isEmpty()) std::rethrow_exception(handling_.back());
            raiseNamed(s.name);
        }
    }

    void storeRow(const Row& row, const std::vector<int>& into)
    {
        // The column count must equal the number of INTO variables. Values are coerced one by one,
        // so a later conversion failure leaves earlier variables already changed.
        if (row.size() != into.size())
            throw EDatabaseError(QStringLiteral("PL/SQL: the query returns %1 value(s) for %2 variable(s) in INTO")
                                     .arg(row.size())
                                     .arg(into.size()));
        for (size_t i = 0; i < into.size(); ++i) assign(into[i], row[i]);
    }

    void assign(int slot, const QVariant& v) { slots_[slot] = coerce(v, prog_.variables[slot].type); }

    // Booleans never reach SQL or a procedure: they travel as 1 and 0.
    static QVariant plain(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Bool) return qint64(v.toBool() ? 1 : 0);
        return v;
    }

    // ---- attributes -----------------------------------------------------
    QVariant attribute(int cursor, Attribute a) const
    {
        // A negative cursor number is the implicit SQL cursor. %FOUND and %NOTFOUND are null until
        // a SQL statement sets the row count, then follow whether it is above 0.
        if (cursor < 0) {
            switch (a) {
            case Attribute::IsOpen: return false;
            case Attribute::RowCount: return sqlRowCount_;
            case Attribute::Found:
                return data::isNull(sqlRowCount_) ? QVariant() : QVariant(sqlRowCount_.toLongLong() > 0);
            case Attribute::NotFound:
                return data::isNull(sqlRowCount_) ? QVariant() : QVariant(sqlRowCount_.toLongLong() == 0);
            }
        }
        const CursorState& c = cursors_[cursor];
        // %ISOPEN may be read on a closed cursor, but other attributes raise INVALID_CURSOR.
        // %FOUND and %NOTFOUND are null until the first FETCH after OPEN.
        if (a == Attribute::IsOpen) return c.open;
        if (!c.open) raiseNamed(QLatin1String(kInvalidCursor));
        switch (a) {
        case Attribute::RowCount: return qint64(c.next);
        case Attribute::Found: return c.fetched ? QVariant(c.found) : QVariant();
        case Attribute::NotFound: return c.fetched ? QVariant(!c.found) : QVariant();
        case Attribute::IsOpen: break;
        }
        return {};
    }

    // ---- binds ----------------------------------------------------------
    const data::Param& callerBind(const QString& name) const
    {
        const data::Param* p = binds_.findParam(name);
        if (!p) throw EDatabaseError(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(name));
        return *p;
    }

    // Binds follow the template's order and markers. A caller bind keeps the caller's data type,
    // and a variable's type follows its current value. A null attribute is bound as Largeint.
    data::Params bindsFor(const SqlTemplate& t) const
    {
        data::Params out;
        for (const BindSource& b : t.binds) {
            switch (b.kind) {
            case BindSource::Kind::Caller: {
                const data::Param& p = callerBind(b.marker);
                data::Param& q = out.add(b.marker, p.dataType());
                q.setValue(p.value());
                break;
            }
            case BindSource::Kind::Variable: {
                const QVariant v = plain(slots_[b.slot]);
                out.add(b.marker, data::typeOfValue(v), v);
                break;
            }
            case BindSource::Kind::Attribute: {
                const QVariant v = plain(attribute(b.slot, b.attribute));
                out.add(b.marker, data::isNull(v) ? data::FieldType::Largeint : data::typeOfValue(v), v);
                break;
            }
            }
        }
        return out;
    }

    // ---- expressions ----------------------------------------------------
    QVariant eval(const Expr& e)
    {
        switch (e.kind) {
        case Expr::Kind::Literal: return e.value;
        case Expr::Kind::Variable: return slots_[e.slot];
        case Expr::Kind::Bind: return callerBind(e.name).value();
        case Expr::Kind::Attr: return attribute(e.slot, e.attribute);
        case Expr::Kind::Not: return logicalNot(eval(*e.left));
        case Expr::Kind::Negate: return negate(eval(*e.left));
        // Coercing to Any turns '' into null, so '' IS NULL is true.
        case Expr::Kind::IsNull: return data::isNull(coerce(eval(*e.left), VarType::Any));
        case Expr::Kind::IsNotNull: return !data::isNull(coerce(eval(*e.left), VarType::Any));
        case Expr::Kind::Binary: {
            const QVariant l = eval(*e.left);
            // AND stops on a false left side and OR on a true one, so the right side, possibly a
            // query, is skipped. A null left side still evaluates the right, since null AND false
            // is false.
            if (e.name == QLatin1String("AND")) {
                if (!data::isNull(l) && !isTrue(l)) return false;
                return logicalAnd(l, eval(*e.right));
            }
            if (e.name == QLatin1String("OR")) {
                if (isTrue(l)) return true;
                return logicalOr(l, eval(*e.right));
            }
            const QVariant r = eval(*e.right);
            // =, and operators of at most two characters starting with < or > (<, <=, >, >=, <>),
            // are comparisons. Everything else, || included, is arithmetic.
            if (e.name.size() <= 2 && (e.name == QLatin1String("=") || e.name == QLatin1String("<>") || e.name[0] == QLatin1Char('<') || e.name[0] == QLatin1Char('>')))
                return compareValues(e.name, l, r);
            return arithmetic(e.name, l, r);
        }
        // As a condition, the query is true when any row returns. Otherwise the value is the first
        // column of the first row, or null when there are no rows.
        case Expr::Kind::Sql: {
            const ResultSet rs = session_.query(e.sql.text, bindsFor(e.sql));
            if (e.condition) return !rs.rows.empty();
            if (rs.rows.empty() || rs.rows.front().empty()) return {};
            return rs.rows.front().front();
        }
        }
        return {};
    }

    const Program& prog_;
    Session& session_;
    const data::Params& binds_;
    std::vector<QVariant> slots_;
    std::vector<CursorState> cursors_;
    QVariant sqlRowCount_;  // null until the first SQL statement
    qint64 lastDml_ = 0;
    std::vector<std::exception_ptr> handling_;
};

}  // namespace

// A new Runner per call gives each run its own variables and cursors.
qint64 runProgram(const Program& program, Session& session, const data::Params& binds)
{
    return Runner(program, session, binds).run();
}

}  // namespace arven::sql::plsql
