// Expressions. The rewrites made here:
//   ''                      -> NULL (Oracle's empty text is null)
//   a || b || c             -> ora_concat(a, b, c)      (null as empty text)
//   a / b                   -> ora_div(a, b)            (decimal division, ORA-01476)
//   a + b, a - b            -> ora_add / ora_sub unless both are numbers
//                              (date + days, date - date in days)
//   :NAME                   -> ?N (one slot per distinct name, any case)
//   name, alias.name        -> "NAME", "ALIAS"."NAME" (upper case unless quoted)
//   SCHEMA.TABLE.COLUMN     -> "TABLE"."COLUMN" (the implicit alias of the table)
//   seq.NEXTVAL / CURRVAL   -> ora_nextval('SEQ') / ora_currval('SEQ') (a second
//                              NEXTVAL of the same sequence in one row reads CURRVAL)
//   SYSDATE, USER           -> ora_sysdate(), ora_user()
//   on PostgreSQL: a || b   -> NULLIF(concat(a, b), ''); binds $N; SYSDATE,
//                              sequences and DATE '...' as tr_postgres.cpp says;
//                              a LIKE without ESCAPE gets ESCAPE '' (no escape);
//                              ROWID, alias.ROWID -> ctid, "ALIAS".ctid
//   DATE 'yyyy-mm-dd'       -> 'yyyy-mm-dd 00:00:00'
//   x = ANY (...)           -> x IN (...);  x <> ALL (...) -> x NOT IN (...)
//   CAST(x AS type)         -> ora_to_number / ora_to_char / ora_to_date
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

namespace arven::sql::tr {

namespace {

// Walks a left-nested tree of binary || nodes and collects its non-|| leaves in left-to-right
// order. For example, (a||b)||c yields [a, b, c], which becomes a single three-argument call. The
// pointers refer into the tree and stay valid only as long as it does.
void flattenConcat(Expr& e, std::vector<Expr*>& out)
{
    if (e.k == Expr::K::Binary && e.text == QLatin1String("||")) {
        flattenConcat(*e.args[0], out);
        flattenConcat(*e.args[1], out);
    } else {
        out.push_back(&e);
    }
}

}  // namespace

// The quoted flag is ignored: every name goes through quoteIdent in the same way.
QString identOf(const QString& name, bool quoted)
{
    Q_UNUSED(quoted);
    return quoteIdent(name);
}

// Reads the first ten characters as yyyy-MM-dd. If the text is longer, it reads the eight
// characters after the separator as HH:mm:ss, and failing that the first five as HH:mm. Anything
// past the seconds, such as fractions, is dropped. A date alone gets midnight, and an HH:MM time
// gets :00 seconds. fail() does not return, so only valid values reach the formatting.
QString dateLiteralText(const QString& t, int tokIndex, const Emitter& em)
{
    // DATE 'YYYY-MM-DD' and TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.ff]'
    const QString s = t.trimmed();
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime tm(0, 0);
    if (s.size() > 10) {
        tm = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!tm.isValid()) tm = QTime::fromString(s.mid(11, 5), QStringLiteral("HH:mm"));
    }
    if (!d.isValid() || !tm.isValid())
        em.fail(QStringLiteral("ORA-01861: literal does not match format string ('%1')").arg(t), tokIndex);
    return QStringLiteral("%1 %2").arg(d.toString(QStringLiteral("yyyy-MM-dd")), tm.toString(QStringLiteral("HH:mm:ss")));
}

// Bind names share one slot regardless of case, and slots are numbered from 1 in the order of
// first appearance. For example, :A, :B, :a become ?1, ?2, ?1 (on PostgreSQL $1, $2, $1). The
// position in tr_.params is the slot number.
QString Emitter::bind(const QString& name)
{
    for (int k = 0; k < tr_.params.size(); ++k)
        if (tr_.params[k].compare(name, Qt::CaseInsensitive) == 0) return (pg() ? QStringLiteral("$%1") : QStringLiteral("?%1")).arg(k + 1);
    tr_.params << name;
    return (pg() ? QStringLiteral("$%1") : QStringLiteral("?%1")).arg(tr_.params.size());
}

QString Emitter::columnRef(const Name& n)
{
    if (n.size() == 1) return quoteIdent(n.parts[0]);
    if (n.size() == 2) return quoteIdent(n.parts[0]) + QLatin1Char('.') + quoteIdent(n.parts[1]);
    // A three-part name first searches the scopes from innermost to outermost for an implicit
    // alias of SCHEMA.TABLE. If none is found, it falls back to the PostgreSQL table name, or on
    // SQLite to "SCHEMA.TABLE" quoted as a single identifier.
    if (n.size() == 3) {
        const QString full = n.parts[0] + QLatin1Char('.') + n.parts[1];
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->implicitAlias.constFind(full);
            if (f != it->implicitAlias.cend()) return quoteIdent(f.value()) + QLatin1Char('.') + quoteIdent(n.parts[2]);
        }
        if (pg()) return pgTableName(Name{{n.parts[0], n.parts[1]}, {n.quoted[0], n.quoted[1]}}) + QLatin1Char('.') + quoteIdent(n.parts[2]);
        return quoteIdent(full) + QLatin1Char('.') + quoteIdent(n.parts[2]);
    }
    throw EDatabaseError(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(n.joined()));
}

ValueType Emitter::expr(Expr& e, QString& out)
{
    using K = Expr::K;
    switch (e.k) {
    case K::Null:
        out += QLatin1String("NULL");
        return ValueType::Unknown;
    case K::String:
        out += quoteString(e.text);
        return ValueType::Text;
    case K::Number:
        out += e.text;
        return ValueType::Number;
    case K::DateLit:
        if (pg()) out += QLatin1String("TIMESTAMP ");
        out += quoteString(dateLiteralText(e.text, e.tokBegin, *this));
        return ValueType::Date;
    case K::Bind:
        out += bind(e.text);
        return ValueType::Unknown;
    case K::Name: {
        // A (+) that reaches this point was not consumed by convertOuterJoins.
        if (e.outerMark)
            fail(QStringLiteral("ORA-01705: the outer-join operator (+) is only supported in the WHERE "
                                "conditions of a comma join"),
                 e.tokBegin);
        // A registered function called without parentheses.
        const QString full = e.name.joined();
        // A quoted name is never looked up as a function, so it always becomes a column reference.
        if (!e.name.quoted[0]) {
            if (const FunctionDef* f = cat_.function(full)) {
                // A registered function that takes arguments cannot be called bare. A function
                // with no arguments is written as its extension name followed by ().
                if (f->argCount > 0)
                    fail(QStringLiteral("ORA-06553: wrong number or types of arguments in call to '%1'").arg(full),
                         e.tokBegin);
                out += quoteIdent(extensionFunctionName(full)) + QLatin1String("()");
                return ValueType::Unknown;
            }
        }
        // Names of more than three parts are refused here, before the ROWID check and columnRef
        // see them.
        if (e.name.size() > 3)
            fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(full), e.tokBegin);
        // ROWID, the row's address: the embedded engine has its own; on
        // PostgreSQL it is ctid, the row's place in its table (as text).
        if (pg() && e.name.size() <= 2 && !e.name.quoted.back()
            && e.name.last().compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) {
            // The alias is quoted but ctid is not, because it is a system column of PostgreSQL.
            if (e.name.size() == 2) out += quoteIdent(e.name.parts[0]) + QLatin1Char('.');
            out += QLatin1String("ctid");
            return ValueType::Unknown;
        }
        out += columnRef(e.name);
        return ValueType::Unknown;
    }
    case K::Star:
        // fail() is [[noreturn]], so control never falls into the Func case.
        fail(QStringLiteral("ORA-00936: missing expression (\"*\" is not an expression here)"), e.tokBegin);
    case K::Func:
        return func(e, out);
    case K::Unary: {
        // Unary plus is dropped. Minus is parenthesised so that nesting gives (-(-x)) rather than
        // --x, which SQL would read as the start of a comment. The result is Number unless the
        // operand's type is Unknown.
        if (e.text == QLatin1String("+")) return expr(*e.args[0], out);
        out += QLatin1String("(-");
        const ValueType t = expr(*e.args[0], out);
        out += QLatin1Char(')');
        return t == ValueType::Unknown ? ValueType::Unknown : ValueType::Number;
    }
    case K::Binary: {
        const QString& op = e.text;
        if (op == QLatin1String("||")) {
            std::vector<Expr*> parts;
            flattenConcat(e, parts);
            // PostgreSQL's concat() skips nulls as Oracle's || does; an empty result is null.
            out += pg() ? QLatin1String("NULLIF(concat(") : QLatin1String("ora_concat(");
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i) out += QLatin1String(", ");
                if (!pg()) {
                    expr(*parts[i], out);
                    continue;
                }
                // Numbers and dates show as Oracle shows them (".5", the session's date format).
                QString part;
                // Each part is first written to its own buffer so that its type is known. Every
                // part that is not Text, including Unknown ones such as columns and binds, is
                // wrapped in ora_to_char.
                if (expr(*parts[i], part) == ValueType::Text) out += part;
                else out += QLatin1String("ora_to_char(") + part + QLatin1Char(')');
            }
            // On PostgreSQL this closes both concat( and NULLIF(; on SQLite it closes only
            // ora_concat(.
            out += pg() ? QLatin1String("), '')") : QLatin1String(")");
            return ValueType::Text;
        }
        // Both operands are written to buffers first because the choice between infix and function
        // form depends on both of their types.
        QString a, b;
        ValueType ta = expr(*e.args[0], a);
        ValueType tb = expr(*e.args[1], b);
        if (pg()) {
            // A text in arithmetic is a number, as Oracle converts it.
            if (ta == ValueType::Text) { a = QLatin1String("ora_to_number(") + a + QLatin1Char(')'); ta = ValueType::Number; }
            if (tb == ValueType::Text) { b = QLatin1String("ora_to_number(") + b + QLatin1Char(')'); tb = ValueType::Number; }
        }
        // Multiplication is always infix and division is always ora_div, whatever the operand
        // types.
        if (op == QLatin1String("*")) {
            out += QLatin1Char('(') + a + QLatin1String(" * ") + b + QLatin1Char(')');
            return ValueType::Number;
        }
        if (op == QLatin1String("/")) {
            out += QLatin1String("ora_div(") + a + QLatin1String(", ") + b + QLatin1Char(')');
            return ValueType::Number;
        }
        // Only two known numbers use plain + or -. For example, COL + 1 (Unknown, Number) becomes
        // ora_add(...) with type Unknown, and SYSDATE - 1 (Date, Number) becomes ora_sub(...) with
        // type Date.
        const bool numbers = ta == ValueType::Number && tb == ValueType::Number;
        if (op == QLatin1String("+")) {
            if (numbers) out += QLatin1Char('(') + a + QLatin1String(" + ") + b + QLatin1Char(')');
            else out += QLatin1String("ora_add(") + a + QLatin1String(", ") + b + QLatin1Char(')');
            if (ta == ValueType::Date || tb == ValueType::Date) return ValueType::Date;
            return numbers ? ValueType::Number : ValueType::Unknown;
        }
        // "-"
        if (numbers) out += QLatin1Char('(') + a + QLatin1String(" - ") + b + QLatin1Char(')');
        else out += QLatin1String("ora_sub(") + a + QLatin1String(", ") + b + QLatin1Char(')');
        // Date minus date yields a number of days. Date minus number yields a date. Every other
        // mix is Unknown unless both operands are numbers.
        if (ta == ValueType::Date && tb == ValueType::Date) return ValueType::Number;
        if (ta == ValueType::Date && tb == ValueType::Number) return ValueType::Date;
        return numbers ? ValueType::Number : ValueType::Unknown;
    }
    case K::Compare: {
        // Checked first, so a ROWNUM comparison that was not turned into a LIMIT is refused before
        // any text is written.
        refuseRownumComparison(e);
        if (!e.quantifier.isEmpty()) {
            // Only two quantified forms are accepted. For example, x = ANY (1, 2) becomes (x IN
            // (1, 2)), and x <> ALL (SELECT ...) becomes (x NOT IN (SELECT ...)).
            const bool in = e.quantifier == QLatin1String("ANY") && e.text == QLatin1String("=");
            const bool notIn = e.quantifier == QLatin1String("ALL") && e.text == QLatin1String("<>");
            if (!in && !notIn)
                fail(QStringLiteral("ORA-03001: unimplemented feature: %1 %2 (only = ANY and <> ALL)").arg(e.text, e.quantifier),
                     e.tokBegin);
            Expr& rhs = *e.args[1];
            out += QLatin1Char('(');
            expr(*e.args[0], out);
            out += notIn ? QLatin1String(" NOT IN (") : QLatin1String(" IN (");
            if (rhs.k == K::Subquery) {
                select(*rhs.sub, out);
            } else if (rhs.k == K::Row) {
                for (size_t i = 0; i < rhs.args.size(); ++i) {
                    if (i) out += QLatin1String(", ");
                    expr(*rhs.args[i], out);
                }
            } else {
                expr(rhs, out);
            }
            out += QLatin1String("))");
            return ValueType::Unknown;
        }
        out += QLatin1Char('(');
        expr(*e.args[0], out);
        // Every other comparison operator is copied verbatim between its parenthesised operands.
        out += QLatin1Char(' ') + e.text + QLatin1Char(' ');
        expr(*e.args[1], out);
        out += QLatin1Char(')');
        return ValueType::Unknown;
    }
    case K::And:
    case K::Or: {
        out += QLatin1Char('(');
        for (size_t i = 0; i < e.args.size(); ++i) {
            // And and Or may have any number of operands, which are joined inside a single pair of
            // parentheses.
            if (i) out += e.k == K::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
            expr(*e.args[i], out);
        }
        out += QLatin1Char(')');
        return ValueType::Unknown;
    }
    case K::Not:
        out += QLatin1String("(NOT ");
        expr(*e.args[0], out);
        out += QLatin1Char(')');
        return ValueType::Unknown;
    case K::IsNull:
        out += QLatin1Char('(');
        expr(*e.args[0], out);
        out += e.negated ? QLatin1String(" IS NOT NULL)") : QLatin1String(" IS NULL)");
        return ValueType::Unknown;
    case K::Like:
        out += QLatin1Char('(');
        expr(*e.args[0], out);
        out += e.negated ? QLatin1String(" NOT LIKE ") : QLatin1String(" LIKE ");
        expr(*e.args[1], out);
        if (e.args.size() > 2) {
            out += QLatin1String(" ESCAPE ");
            expr(*e.args[2], out);
        } else if (pg()) {
            // A pattern without ESCAPE has no escape character; PostgreSQL's
            // default one, the backslash, would turn a typed "A\_B" into "A_B".
            out += QLatin1String(" ESCAPE ''");
        }
        out += QLatin1Char(')');
        return ValueType::Unknown;
    case K::Between:
        out += QLatin1Char('(');
        expr(*e.args[0], out);
        out += e.negated ? QLatin1String(" NOT BETWEEN ") : QLatin1String(" BETWEEN ");
        expr(*e.args[1], out);
        out += QLatin1String(" AND ");
        expr(*e.args[2], out);
        out += QLatin1Char(')');
        return ValueType::Unknown;
    case K::InList:
        out += QLatin1Char('(');
        expr(*e.args[0], out);
        out += e.negated ? QLatin1String(" NOT IN (") : QLatin1String(" IN (");
        // args[0] is the tested value and the rest is the list, so the separator is written from
        // the second list item onward.
        for (size_t i = 1; i < e.args.size(); ++i) {
            if (i > 1) out += QLatin1String(", ");
            expr(*e.args[i], out);
        }
        out += QLatin1String("))");
        return ValueType::Unknown;
    case K::InSelect:
        out += QLatin1Char('(');
        expr(*e.args[0], out);
        out += e.negated ? QLatin1String(" NOT IN (") : QLatin1String(" IN (");
        select(*e.sub, out);
        out += QLatin1String("))");
        return ValueType::Unknown;
    case K::Exists:
        out += QLatin1String("(EXISTS (");
        select(*e.sub, out);
        out += QLatin1String("))");
        return ValueType::Unknown;
    case K::Subquery:
        out += QLatin1Char('(');
        select(*e.sub, out);
        out += QLatin1Char(')');
        return ValueType::Unknown;
    case K::Row:
        out += QLatin1Char('(');
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (i) out += QLatin1String(", ");
            expr(*e.args[i], out);
        }
        out += QLatin1Char(')');
        return ValueType::Unknown;
    case K::Case: {
        out += QLatin1String("CASE");
        size_t i = 0;
        if (e.hasOperand) {
            out += QLatin1Char(' ');
            expr(*e.args[0], out);
            i = 1;
        }
        // The args hold an optional operand, then WHEN/THEN pairs, then an optional ELSE. For
        // example, an operand, two pairs and an ELSE give six args: whenEnd is 5, i takes 1 and 3,
        // and the ELSE is args[5].
        const size_t whenEnd = e.args.size() - (e.hasElse ? 1 : 0);
        ValueType t = ValueType::Unknown;
        for (; i + 1 < whenEnd + 1; i += 2) {
            out += QLatin1String(" WHEN ");
            expr(*e.args[i], out);
            out += QLatin1String(" THEN ");
            const ValueType r = expr(*e.args[i + 1], out);
            // The result type is the first branch type that is not Unknown, taken in order from
            // the THEN values and then the ELSE.
            if (t == ValueType::Unknown) t = r;
        }
        if (e.hasElse) {
            out += QLatin1String(" ELSE ");
            const ValueType r = expr(*e.args.back(), out);
            if (t == ValueType::Unknown) t = r;
        }
        out += QLatin1String(" END");
        return t;
    }
    case K::Cast: {
        const QString& ty = e.text;
        QString fn;
        ValueType t;
        if (ty == QLatin1String("DATE") || ty == QLatin1String("TIMESTAMP")) {
            fn = QStringLiteral("ora_to_date");
            t = ValueType::Date;
        } else if (ty.contains(QLatin1String("CHAR")) || ty == QLatin1String("CLOB") || ty == QLatin1String("NCLOB")
                   || ty == QLatin1String("LONG")) {
            fn = QStringLiteral("ora_to_char");
            t = ValueType::Text;
        } else if (ty == QLatin1String("BLOB") || ty == QLatin1String("RAW") || ty == QLatin1String("LONG RAW")) {
            fail(QStringLiteral("ORA-03001: unimplemented feature: CAST to %1").arg(ty), e.tokBegin);
        } else {
            fn = QStringLiteral("ora_to_number");
            t = ValueType::Number;
        }
        out += fn + QLatin1Char('(');
        expr(*e.args[0], out);
        out += QLatin1Char(')');
        return t;
    }
    case K::Extract: {
        static const QStringList fields = {QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
                                           QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
        // Only these six fields pass. The field is given to ora_extract as a quoted string.
        if (!fields.contains(e.text))
            fail(QStringLiteral("ORA-03001: unimplemented feature: EXTRACT(%1)").arg(e.text), e.tokBegin);
        out += QLatin1String("ora_extract(") + quoteString(e.text) + QLatin1String(", ");
        expr(*e.args[0], out);
        out += QLatin1Char(')');
        return ValueType::Number;
    }
    case K::Trim: {
        out += QLatin1String("ora_trim(");
        expr(*e.args[0], out);
        // The first character of e.text is passed as a quoted one-letter argument. The third
        // argument is args[1] if present, otherwise a single space.
        out += QLatin1String(", '") + e.text.left(1) + QLatin1String("', ");
        if (e.args.size() > 1) expr(*e.args[1], out);
        else out += QLatin1String("' '");
        out += QLatin1Char(')');
        return ValueType::Text;
    }
    case K::Sysdate:
        out += pg() ? pgSysdate() : QStringLiteral("ora_sysdate()");
        return ValueType::Date;
    case K::User:
        out += QLatin1String("ora_user()");
        return ValueType::Text;
    case K::Rownum:
        return rownumColumn(e, out);
    case K::SeqValue: {
        const QString name = e.name.joined();
        if (!tr_.sequences.contains(name)) tr_.sequences << name;
        // The first NEXTVAL of a name within a row calls the sequence. Later NEXTVALs of that
        // name, and every CURRVAL, read the current value instead. For example, SELECT S.NEXTVAL,
        // S.NEXTVAL gives ora_nextval('S'), ora_currval('S'). The name is added to tr_.sequences
        // only once, and usesSequence is set only on a real NEXTVAL.
        if (e.text == QLatin1String("NEXTVAL") && !nextvalSeen_.contains(name)) {
            // Oracle advances a sequence once per row, however often the row names it:
            // later mentions in the same row read the value just taken.
            nextvalSeen_.insert(name);
            tr_.usesSequence = true;
            if (pg()) out += QLatin1String("nextval(") + pgSequence(e.name) + QLatin1Char(')');
            else out += QLatin1String("ora_nextval(") + quoteString(name) + QLatin1Char(')');
        } else {
            if (pg()) out += QLatin1String("currval(") + pgSequence(e.name) + QLatin1Char(')');
            else out += QLatin1String("ora_currval(") + quoteString(name) + QLatin1Char(')');
        }
        return ValueType::Number;
    }
    }
    // Reached only for a kind that no case above returns from.
    return ValueType::Unknown;
}

}  // namespace arven::sql::tr
