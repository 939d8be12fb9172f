// Parsing DDL: CREATE [GLOBAL TEMPORARY] TABLE, VIEW, SEQUENCE, INDEX, DROP,
// ALTER TABLE ADD, column types and constraints; Oracle's physical
// attributes (TABLESPACE, STORAGE, ...) are skipped. Emitted by tr_ddl.cpp.
#include "platform/sql/tr_parser.h"

#include <QSet>

namespace arven::sql::tr {

// Reads one type and returns its normalised text, dropping the BYTE/CHAR unit and the time zone
// clause. Examples: VARCHAR2(20 CHAR) gives "VARCHAR2(20)", NUMBER(*,2) gives "NUMBER(38,2)", and
// TIMESTAMP(6) WITH LOCAL TIME ZONE gives "TIMESTAMP(6)".
QString Parser::parseTypeName()
{
    // NUMBER[(p[,s])], VARCHAR2(n [BYTE|CHAR]), DOUBLE PRECISION, LONG RAW,
    // TIMESTAMP[(n)] [WITH [LOCAL] TIME ZONE], CHARACTER VARYING(n) ...
    if (peek().kind != TokKind::Word) fail(QStringLiteral("a data type"));
    QString base = peek().upper;
    // The first word is consumed before the optional second word is looked for.
    ++p_;
    // CHARACTER VARYING and CHAR VARYING both become VARCHAR2. A bare CHARACTER stays CHARACTER.
    if (base == QLatin1String("DOUBLE") && acceptWord("PRECISION")) base = QStringLiteral("DOUBLE PRECISION");
    else if (base == QLatin1String("LONG") && acceptWord("RAW")) base = QStringLiteral("LONG RAW");
    else if (base == QLatin1String("CHARACTER") && acceptWord("VARYING")) base = QStringLiteral("VARCHAR2");
    else if (base == QLatin1String("CHAR") && acceptWord("VARYING")) base = QStringLiteral("VARCHAR2");
    static const QSet<QString> known = {
        QStringLiteral("NUMBER"), QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"), QStringLiteral("DEC"),
        QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("SMALLINT"), QStringLiteral("FLOAT"),
        QStringLiteral("REAL"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("BINARY_FLOAT"),
        QStringLiteral("BINARY_DOUBLE"), QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"),
        QStringLiteral("NVARCHAR2"), QStringLiteral("CHAR"), QStringLiteral("NCHAR"), QStringLiteral("CHARACTER"),
        QStringLiteral("DATE"), QStringLiteral("TIMESTAMP"), QStringLiteral("CLOB"), QStringLiteral("NCLOB"),
        QStringLiteral("BLOB"), QStringLiteral("RAW"), QStringLiteral("LONG"), QStringLiteral("LONG RAW")};
    if (!known.contains(base)) {
        // Steps back so that the error is reported at the unknown type word.
        --p_;
        fail(QStringLiteral("a data type"));
    }
    // DEC is the only alias renamed. INT, NUMERIC and the rest are returned as written.
    if (base == QLatin1String("DEC")) base = QStringLiteral("DECIMAL");
    QString out = base;
    if (acceptOp("(")) {
        QString prec;
        // Precision * stands for 38.
        if (acceptOp("*")) prec = QStringLiteral("38");
        else if (peek().kind == TokKind::Number) { prec = peek().text; ++p_; }
        else fail(QStringLiteral("a precision"));
        QString scale;
        if (acceptOp(",")) {
            // The scale may carry a sign, so NUMBER(5,-2) gives "NUMBER(5,-2)".
            scale = QString::number(parseSignedInteger());
        }
        // At most one of BYTE or CHAR is accepted, and it is not kept in the result.
        if (!acceptWord("BYTE")) acceptWord("CHAR");
        expectOp(")");
        out += QLatin1Char('(') + prec + (scale.isEmpty() ? QString() : QLatin1Char(',') + scale) + QLatin1Char(')');
    }
    // Only TIMESTAMP consumes WITH. After any other type the WITH is left for the caller.
    if (base == QLatin1String("TIMESTAMP") && acceptWord("WITH")) {
        acceptWord("LOCAL");
        expectWord("TIME");
        expectWord("ZONE");
    }
    return out;
}

// Takes an optional sign, then a Number token converted with toLongLong. A token such as 1.5, or a
// value beyond the qint64 range, fails the conversion and is an error. The magnitude is read
// before negation, so the most negative qint64 cannot be written.
qint64 Parser::parseSignedInteger()
{
    bool neg = false;
    if (acceptOp("-")) neg = true;
    else acceptOp("+");
    if (peek().kind != TokKind::Number) fail(QStringLiteral("an integer"));
    bool ok = false;
    const qint64 v = peek().text.toLongLong(&ok);
    if (!ok) fail(QStringLiteral("an integer"));
    ++p_;
    return neg ? -v : v;
}

// Reads constraint clauses in any order until a word none of them starts. A column-level
// CONSTRAINT name is consumed and not kept. After each clause, state words and USING INDEX with
// physical attributes may follow.
void Parser::parseColumnConstraints(ColumnDef& c)
{
    while (true) {
        if (acceptWord("CONSTRAINT")) {
            if (!isNameToken(peek())) fail(QStringLiteral("a constraint name"));
            ++p_;
        }
        // An explicit NULL, in the branch below, is accepted and records nothing.
        if (acceptWord("NOT")) {
            expectWord("NULL");
            c.constraints << QStringLiteral("NOT NULL");
        } else if (acceptWord("NULL")) {
        } else if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            c.constraints << QStringLiteral("PRIMARY KEY");
        } else if (acceptWord("UNIQUE")) {
            c.constraints << QStringLiteral("UNIQUE");
        } else if (acceptWord("CHECK")) {
            expectOp("(");
            c.checks.push_back(parseExpr());
            expectOp(")");
        } else if (acceptWord("REFERENCES")) {
            // REFERENCES takes an optional column list. ON DELETE accepts only CASCADE or SET
            // NULL.
            ColumnDef::Ref r;
            r.table = parseTableName();
            if (acceptOp("(")) {
                parseIdentList(r.cols, r.colsQuoted);
                expectOp(")");
            }
            if (acceptWord("ON")) {
                expectWord("DELETE");
                if (acceptWord("CASCADE")) r.onDelete = QStringLiteral("CASCADE");
                else { expectWord("SET"); expectWord("NULL"); r.onDelete = QStringLiteral("SET NULL"); }
            }
            c.references.push_back(std::move(r));
        } else if (acceptWord("DEFAULT")) {
            // A DEFAULT here replaces one already read by parseColumnDef.
            c.defaultExpr = parseExpr();
        } else if (acceptWord("ENABLE") || acceptWord("DISABLE")) {
            unsupported(QStringLiteral("ENABLE / DISABLE constraint states"));
        } else {
            break;
        }
        // constraint state words that change nothing here
        while (acceptWord("DEFERRABLE") || acceptWord("NOVALIDATE") || acceptWord("VALIDATE")) {
        }
        if (acceptWord("USING")) {
            expectWord("INDEX");
            skipPhysicalAttributes();
        }
    }
}

// Stores an unquoted name in upper case and a quoted name as written. A DEFAULT may come directly
// after the type or among the constraints.
ColumnDef Parser::parseColumnDef()
{
    ColumnDef c;
    const Token& x = peek();
    if (!isNameToken(x)) fail(QStringLiteral("a column name"));
    c.name = x.kind == TokKind::Word ? x.upper : x.text;
    c.quoted = x.kind == TokKind::QuotedIdent;
    ++p_;
    c.type = parseTypeName();
    if (acceptWord("DEFAULT")) c.defaultExpr = parseExpr();
    parseColumnConstraints(c);
    return c;
}

// Unlike a column constraint, the table constraint keeps its name. CHECK returns as soon as its
// expression is read, so deferral and USING INDEX are only parsed for key constraints.
TableConstraint Parser::parseTableConstraint()
{
    TableConstraint tc;
    if (acceptWord("CONSTRAINT")) {
        if (!isNameToken(peek())) fail(QStringLiteral("a constraint name"));
        tc.name = peek().kind == TokKind::Word ? peek().upper : peek().text;
        ++p_;
    }
    if (acceptWord("PRIMARY")) {
        expectWord("KEY");
        tc.kind = QStringLiteral("PRIMARY KEY");
    } else if (acceptWord("UNIQUE")) {
        tc.kind = QStringLiteral("UNIQUE");
    } else if (acceptWord("FOREIGN")) {
        expectWord("KEY");
        tc.kind = QStringLiteral("FOREIGN KEY");
    } else if (acceptWord("CHECK")) {
        tc.kind = QStringLiteral("CHECK");
        expectOp("(");
        tc.check = parseExpr();
        expectOp(")");
        return tc;
    } else {
        fail(QStringLiteral("PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK"));
    }
    expectOp("(");
    parseIdentList(tc.cols, tc.colsQuoted);
    expectOp(")");
    if (tc.kind == QLatin1String("FOREIGN KEY")) {
        expectWord("REFERENCES");
        tc.refTable = parseTableName();
        if (acceptOp("(")) {
            parseIdentList(tc.refCols, tc.refColsQuoted);
            expectOp(")");
        }
        if (acceptWord("ON")) {
            expectWord("DELETE");
            if (acceptWord("CASCADE")) tc.onDelete = QStringLiteral("CASCADE");
            else { expectWord("SET"); expectWord("NULL"); tc.onDelete = QStringLiteral("SET NULL"); }
        }
    }
    // peek instead of accept, so the unsupported report points at that word.
    if (peek().isWord("ENABLE") || peek().isWord("DISABLE")) unsupported(QStringLiteral("ENABLE / DISABLE constraint states"));
    // [NOT] DEFERRABLE [INITIALLY DEFERRED | IMMEDIATE], in either order.
    QStringList deferral;
    // Deferral words are kept in the order written and joined with spaces. For example, INITIALLY
    // DEFERRED DEFERRABLE gives "INITIALLY DEFERRED DEFERRABLE". Without them the result is empty.
    for (bool more = true; more;) {
        if (acceptWord("NOT")) {
            expectWord("DEFERRABLE");
            deferral << QStringLiteral("NOT DEFERRABLE");
        } else if (acceptWord("DEFERRABLE")) {
            deferral << QStringLiteral("DEFERRABLE");
        } else if (acceptWord("INITIALLY")) {
            const bool immediate = acceptWord("IMMEDIATE");
            if (!immediate) expectWord("DEFERRED");
            deferral << (immediate ? QStringLiteral("INITIALLY IMMEDIATE") : QStringLiteral("INITIALLY DEFERRED"));
        } else {
            more = false;
        }
    }
    tc.deferral = deferral.join(QLatin1Char(' '));
    if (acceptWord("USING")) {
        expectWord("INDEX");
        skipPhysicalAttributes();
    }
    return tc;
}

// Consumes any run of the listed storage clauses, in any order. It stops at the first other token
// without consuming it, leaving the caller to check what follows.
void Parser::skipPhysicalAttributes()
{
    // Storage words of Oracle's DDL that mean nothing to one SQLite file.
    while (true) {
        if (acceptWord("TABLESPACE")) {
            if (!isNameToken(peek())) fail(QStringLiteral("a tablespace name"));
            ++p_;
        } else if (acceptWord("PCTFREE") || acceptWord("PCTUSED") || acceptWord("INITRANS") || acceptWord("MAXTRANS")) {
            if (peek().kind != TokKind::Number) fail(QStringLiteral("a number"));
            ++p_;
        } else if (peek().isWord("STORAGE") && peek(1).isOp("(")) {
            p_ += 2;
            int depth = 1;
            while (depth > 0) {
                if (peek().kind == TokKind::End) fail(QStringLiteral("\")\""));
                if (peek().isOp("(")) ++depth;
                if (peek().isOp(")")) --depth;
                ++p_;
            }
        } else if (acceptWord("LOGGING") || acceptWord("NOLOGGING") || acceptWord("NOCOMPRESS") || acceptWord("COMPRESS")
                   || acceptWord("NOPARALLEL") || acceptWord("MONITORING") || acceptWord("NOMONITORING")
                   || acceptWord("NOCACHE") || acceptWord("CACHE")) {
        } else if (acceptWord("PARALLEL")) {
            // The degree after PARALLEL is optional.
            if (peek().kind == TokKind::Number) ++p_;
        } else if (acceptWord("SEGMENT")) {
            expectWord("CREATION");
            if (!acceptWord("IMMEDIATE")) expectWord("DEFERRED");
        } else {
            return;
        }
    }
}

// CREATE TABLE ... AS SELECT returns right after the query. Otherwise, list entries that start
// with a constraint keyword are read as table constraints and all others as columns. ON COMMIT is
// allowed only for global temporary tables, and DELETE ROWS leaves onCommitPreserve untouched.
CreateTable Parser::parseCreateTable(bool globalTemporary)
{
    CreateTable ct;
    ct.globalTemporary = globalTemporary;
    ct.name = parseTableName();
    if (acceptWord("AS")) {
        ct.asSelect = parseSelect();
        expectEnd();
        return ct;
    }
    expectOp("(");
    do {
        if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE")
            || peek().isWord("FOREIGN") || peek().isWord("CHECK")) {
            ct.constraints.push_back(parseTableConstraint());
        } else {
            ct.columns.push_back(parseColumnDef());
        }
    } while (acceptOp(","));
    expectOp(")");
    if (acceptWord("ON")) {
        // On an ordinary table, ON COMMIT is reported as the place where the statement should have
        // ended.
        if (!globalTemporary) fail(QStringLiteral("the end of the statement"));
        expectWord("COMMIT");
        if (acceptWord("PRESERVE")) ct.onCommitPreserve = true;
        else expectWord("DELETE");
        expectWord("ROWS");
    }
    // Physical attributes come after the closing parenthesis and the ON COMMIT clause.
    skipPhysicalAttributes();
    if (acceptWord("AS")) {
        unsupported(QStringLiteral("CREATE TABLE with both columns and AS SELECT"));
    }
    expectEnd();
    return ct;
}

// The optional column list gives the view's column names. WITH READ ONLY and WITH CHECK OPTION are
// accepted and not recorded.
CreateView Parser::parseCreateView(bool orReplace)
{
    CreateView v;
    v.orReplace = orReplace;
    v.name = parseTableName();
    if (acceptOp("(")) {
        parseIdentList(v.columns, v.columnsQuoted);
        expectOp(")");
    }
    expectWord("AS");
    v.select = parseSelect();
    if (acceptWord("WITH")) {
        if (acceptWord("READ")) expectWord("ONLY");
        else { expectWord("CHECK"); expectWord("OPTION"); }
    }
    expectEnd();
    return v;
}

// Options are read in any order until the end of the statement, and a later option overrides an
// earlier one. MAXVALUE and CACHE values are read and discarded, and an increment of zero is
// rejected.
CreateSequence Parser::parseCreateSequence()
{
    CreateSequence s;
    s.name = parseTableName();
    while (!atEnd()) {
        if (acceptWord("START")) {
            expectWord("WITH");
            s.start = parseSignedInteger();
            s.hasStart = true;
        } else if (acceptWord("INCREMENT")) {
            expectWord("BY");
            s.increment = parseSignedInteger();
            if (s.increment == 0) fail(QStringLiteral("a non-zero increment"));
        } else if (acceptWord("MINVALUE")) {
            s.minValue = parseSignedInteger();
            s.hasMin = true;
        } else if (acceptWord("MAXVALUE")) {
            parseSignedInteger();
        } else if (acceptWord("CACHE")) {
            parseSignedInteger();
        } else if (acceptWord("NOMINVALUE") || acceptWord("NOMAXVALUE") || acceptWord("NOCACHE") || acceptWord("NOCYCLE")
                   || acceptWord("ORDER") || acceptWord("NOORDER")) {
        } else if (peek().isWord("CYCLE")) {
            unsupported(QStringLiteral("CYCLE sequences"));
        } else {
            fail(QStringLiteral("a sequence option"));
        }
    }
    expectEnd();
    // Without START WITH the sequence begins at MINVALUE, or at 1 if no MINVALUE was given. For
    // example, MINVALUE 10 gives a start of 10.
    if (!s.hasStart) s.start = s.hasMin ? s.minValue : 1;
    return s;
}

CreateIndex Parser::parseCreateIndex(bool unique)
{
    CreateIndex ix;
    ix.unique = unique;
    ix.name = parseTableName();
    expectWord("ON");
    ix.table = parseTableName();
    expectOp("(");
    // Columns are read as an order list. Physical attributes and then ONLINE may follow the
    // closing parenthesis, in that order.
    ix.columns = parseOrderList();
    expectOp(")");
    skipPhysicalAttributes();
    acceptWord("ONLINE");
    expectEnd();
    return ix;
}

Drop Parser::parseDrop()
{
    Drop d;
    if (acceptWord("TABLE")) d.what = QStringLiteral("TABLE");
    else if (acceptWord("VIEW")) d.what = QStringLiteral("VIEW");
    else if (acceptWord("SEQUENCE")) d.what = QStringLiteral("SEQUENCE");
    else if (acceptWord("INDEX")) d.what = QStringLiteral("INDEX");
    else fail(QStringLiteral("TABLE, VIEW, SEQUENCE or INDEX"));
    // CASCADE CONSTRAINTS is accepted for TABLE and VIEW, and PURGE only for TABLE. None of these
    // words is recorded.
    d.name = parseTableName();
    if (d.what == QLatin1String("TABLE")) {
        if (acceptWord("CASCADE")) expectWord("CONSTRAINTS");
        acceptWord("PURGE");
    } else if (d.what == QLatin1String("VIEW")) {
        if (acceptWord("CASCADE")) expectWord("CONSTRAINTS");
    }
    expectEnd();
    return d;
}

AlterTableAdd Parser::parseAlterTableAdd()
{
    AlterTableAdd a;
    a.table = parseTableName();
    // Only ADD of columns is taken. The constraint forms are refused by peeking at the next word
    // before any column is parsed.
    if (!acceptWord("ADD")) unsupported(QStringLiteral("ALTER TABLE other than ADD columns"));
    if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("FOREIGN") || peek().isWord("UNIQUE")
        || peek().isWord("CHECK"))
        unsupported(QStringLiteral("ALTER TABLE ADD CONSTRAINT"));
    // Takes either one column or a parenthesised, comma-separated list of columns.
    if (acceptOp("(")) {
        do {
            a.columns.push_back(parseColumnDef());
        } while (acceptOp(","));
        expectOp(")");
    } else {
        a.columns.push_back(parseColumnDef());
    }
    expectEnd();
    return a;
}

}  // namespace arven::sql::tr
