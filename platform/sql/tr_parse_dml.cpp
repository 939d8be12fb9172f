// Parsing INSERT (VALUES or a query), UPDATE (SET col = expr and
// (cols) = (subquery)) and DELETE. Emitted by tr_dml.cpp.
#include "platform/sql/tr_parser.h"

namespace arven::sql::tr {

Insert Parser::parseInsert()
{
    Insert ins;
    // The INSERT keyword is already consumed when this runs, so the statement must continue with
    // INTO and the table name.
    expectWord("INTO");
    ins.table = parseTableName();
    QString alias;
    bool q = false;
    // An alias is tried only when the next word does not start the row source. parseAlias with
    // bare words allowed still refuses reserved words, so a column list "(" right after the table
    // is left alone.
    if (!peek().isWord("VALUES") && !peek().isWord("SELECT") && !peek().isWord("WITH")) parseAlias(alias, q, true);
    // A "(" followed by SELECT or WITH is a parenthesised query, not a column list. For example,
    // INSERT INTO T (SELECT ...) skips this block and is handled by the third source branch below.
    if (peek().isOp("(") && !(peek(1).isWord("SELECT") || peek(1).isWord("WITH"))) {
        ++p_;
        parseIdentList(ins.columns, ins.columnsQuoted);
        expectOp(")");
    }
    // Exactly one VALUES row is read; a second "(...)" after it is rejected by expectEnd.
    if (acceptWord("VALUES")) {
        expectOp("(");
        std::vector<ExprP> row;
        do {
            row.push_back(parseExpr());
        } while (acceptOp(","));
        expectOp(")");
        ins.values.push_back(std::move(row));
    } else if (peek().isWord("SELECT") || peek().isWord("WITH")) {
        ins.select = parseSelect();
    } else if (peek().isOp("(") && (peek(1).isWord("SELECT") || peek(1).isWord("WITH"))) {
        ++p_;
        ins.select = parseSelect();
        expectOp(")");
    } else {
        fail(QStringLiteral("VALUES or SELECT"));
    }
    // RETURNING and LOG are checked before expectEnd, so the error names the feature rather than
    // reporting a generic unexpected token.
    if (peek().isWord("RETURNING")) unsupported(QStringLiteral("RETURNING ... INTO outside a PL/SQL block"));
    if (peek().isWord("LOG")) unsupported(QStringLiteral("LOG ERRORS"));
    expectEnd();
    return ins;
}

Update Parser::parseUpdate()
{
    Update u;
    u.table = parseTableName();
    // SET is reserved and could never be taken as a bare alias; the explicit check keeps
    // parseAlias from even trying.
    if (!peek().isWord("SET")) parseAlias(u.alias, u.aliasQuoted, true);
    expectWord("SET");
    do {
        Assignment a;
        // The multi-column form (A, B) = (SELECT ...) needs a parenthesised subquery on the right.
        // It becomes a Subquery node whose range starts at the "(" captured in b.
        if (acceptOp("(")) {
            parseIdentList(a.columns, a.columnsQuoted);
            expectOp(")");
            expectOp("=");
            const int b = p_;
            expectOp("(");
            auto e = make(Expr::K::Subquery, b);
            e->sub = parseSelect();
            expectOp(")");
            finish(*e);
            a.value = std::move(e);
        } else {
            QStringList one;
            std::vector<bool> oq;
            const Token& x = peek();
            if (!isNameToken(x)) fail(QStringLiteral("a column name"));
            QString name = x.kind == TokKind::Word ? x.upper : x.text;
            bool q = x.kind == TokKind::QuotedIdent;
            ++p_;
            // A qualified target keeps only its last part and that part's quoting. For example,
            // SET E.SAL = 1 stores SAL.
            while (peek().isOp(".") && isNameToken(peek(1))) {
                ++p_;
                name = peek().kind == TokKind::Word ? peek().upper : peek().text;
                q = peek().kind == TokKind::QuotedIdent;
                ++p_;
            }
            a.columns << name;
            a.columnsQuoted.push_back(q);
            expectOp("=");
            if (peek().isWord("DEFAULT")) unsupported(QStringLiteral("SET column = DEFAULT"));
            a.value = parseExpr();
        }
        u.set.push_back(std::move(a));
    } while (acceptOp(","));
    if (acceptWord("WHERE")) {
        if (peek().isWord("CURRENT")) unsupported(QStringLiteral("WHERE CURRENT OF outside a PL/SQL block"));
        u.where = parseExpr();
    }
    if (peek().isWord("RETURNING")) unsupported(QStringLiteral("RETURNING ... INTO outside a PL/SQL block"));
    expectEnd();
    return u;
}

Delete Parser::parseDelete()
{
    Delete d;
    // FROM is optional, so DELETE T and DELETE FROM T give the same tree.
    acceptWord("FROM");
    d.table = parseTableName();
    // Any token other than WHERE is offered to parseAlias; a reserved word is not taken, and
    // expectEnd then reports it.
    if (!peek().isWord("WHERE")) parseAlias(d.alias, d.aliasQuoted, true);
    if (acceptWord("WHERE")) {
        if (peek().isWord("CURRENT")) unsupported(QStringLiteral("WHERE CURRENT OF outside a PL/SQL block"));
        d.where = parseExpr();
    }
    if (peek().isWord("RETURNING")) unsupported(QStringLiteral("RETURNING ... INTO outside a PL/SQL block"));
    expectEnd();
    return d;
}

}  // namespace arven::sql::tr
