#pragma once
// Internal: the syntax tree of the Oracle statements the translator accepts.
// The parser (tr_parser.h) builds it from tokens; the emitters (tr_*.cpp)
// write SQLite text from it. Every node remembers its source token range so
// that result columns get Oracle's names and errors can quote the source.
#include "platform/sql/tokenizer.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace arven::sql::tr {

struct Select;
struct Expr;
struct TableRef;
using ExprP = std::unique_ptr<Expr>;
using SelectP = std::unique_ptr<Select>;
using TableRefP = std::unique_ptr<TableRef>;

// A possibly dotted, possibly quoted name: parts[i] is upper case when
// quoted[i] is false, as spelled otherwise.
struct Name {
    QStringList parts;
    std::vector<bool> quoted;
    int size() const { return static_cast<int>(parts.size()); }
    bool empty() const { return parts.isEmpty(); }
    QString joined() const { return parts.join(QLatin1Char('.')); }
    const QString& last() const { return parts.last(); }
};

struct OrderItem {
    ExprP expr;
    bool desc = false;
    int nulls = 0;  // 0: as Oracle's default, 1: NULLS FIRST, 2: NULLS LAST
};

struct WindowSpec {
    std::vector<ExprP> partitionBy;
    std::vector<OrderItem> orderBy;
};

struct Expr {
    enum class K {
        Null,
        String,      // text: the value ('' never reaches here: it is Null)
        Number,      // text: as written
        DateLit,     // text: the stored date text (DATE '...' / TIMESTAMP '...')
        Bind,        // text: the name
        Name,        // name; outerMark when followed by (+)
        Star,        // name: the qualifier (empty for a bare *)
        Func,        // text: upper-case function name (dotted for packages); args; distinct; starArg; over
        Unary,       // text: "-", "+"; args[0]
        Binary,      // text: "+", "-", "*", "/", "||"; args[0], args[1]
        Compare,     // text: "=", "<>", "<", ">", "<=", ">="; args; quantifier: "", "ANY", "ALL"
        And,         // args (two or more)
        Or,          // args
        Not,         // args[0]
        IsNull,      // args[0]; negated
        Like,        // args[0] LIKE args[1] [ESCAPE args[2]]; negated
        Between,     // args[0] BETWEEN args[1] AND args[2]; negated
        InList,      // args[0] IN (args[1..]); negated
        InSelect,    // args[0] IN (sub); negated
        Exists,      // sub
        Subquery,    // sub (scalar)
        Row,         // (args...)
        Case,        // hasOperand: args[0] is the operand; then WHEN/THEN pairs; hasElse: last is ELSE
        Cast,        // args[0]; text: target type name (upper, e.g. NUMBER, VARCHAR2, DATE)
        Extract,     // text: field (YEAR...); args[0]
        Trim,        // text: "BOTH"/"LEADING"/"TRAILING"; args[0] the text; args[1] the character (optional)
        Sysdate,
        User,
        Rownum,
        SeqValue,    // name: the sequence; text: "NEXTVAL" / "CURRVAL"
    };
    K k = K::Null;
    QString text;
    Name name;
    std::vector<ExprP> args;
    SelectP sub;
    std::unique_ptr<WindowSpec> over;
    QString quantifier;
    bool negated = false;
    bool distinct = false;
    bool starArg = false;
    bool outerMark = false;
    bool hasOperand = false;
    bool hasElse = false;
    int tokBegin = 0;  // source token range [tokBegin, tokEnd)
    int tokEnd = 0;
};

struct SelectItem {
    ExprP expr;
    QString alias;  // empty: none
    bool aliasQuoted = false;
    int tokBegin = 0;
    int tokEnd = 0;
};

struct TableRef {
    enum class K { Table, Subquery, Join };
    K k = K::Table;
    Name table;            // Table
    SelectP sub;           // Subquery
    QString alias;         // as written (upper unless quoted)
    bool aliasQuoted = false;
    // Join: left JOIN right ON/USING
    TableRefP left, right;
    QString joinType;      // "JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "CROSS JOIN", "NATURAL JOIN", ...
    ExprP on;
    QStringList usingCols;
    std::vector<bool> usingQuoted;
    int tokBegin = 0;
};

struct QueryBlock {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRefP> from;  // comma-separated items
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
    int tokBegin = 0;
};

// A term of a compound select: a query block or a parenthesised select.
struct SelectTerm {
    QString op;  // "" for the first; "UNION", "UNION ALL", "INTERSECT", "MINUS"
    std::unique_ptr<QueryBlock> block;
    SelectP paren;
};

struct WithItem {
    Name name;
    QStringList columns;
    std::vector<bool> columnsQuoted;
    SelectP select;
};

struct Select {
    std::vector<WithItem> with;
    std::vector<SelectTerm> terms;
    std::vector<OrderItem> orderBy;
};

// ---- statements

struct ColumnDef {
    QString name;
    bool quoted = false;
    QString type;             // declared type as SQLite text, e.g. NUMBER(10,2)
    ExprP defaultExpr;
    QStringList constraints;  // already emitted constraint texts (NOT NULL, PRIMARY KEY...)
    std::vector<ExprP> checks;  // CHECK conditions
    struct Ref { Name table; QStringList cols; std::vector<bool> colsQuoted; QString onDelete; };
    std::vector<Ref> references;
};

struct TableConstraint {
    QString kind;  // PRIMARY KEY, UNIQUE, FOREIGN KEY, CHECK
    QString name;
    QStringList cols;
    std::vector<bool> colsQuoted;
    ExprP check;
    Name refTable;
    QStringList refCols;
    std::vector<bool> refColsQuoted;
    QString onDelete;
    QString deferral;  // "DEFERRABLE INITIALLY DEFERRED" and the like, or empty
};

struct CreateTable {
    Name name;
    bool globalTemporary = false;
    bool onCommitPreserve = false;
    std::vector<ColumnDef> columns;
    std::vector<TableConstraint> constraints;
    SelectP asSelect;
};

struct CreateView {
    Name name;
    bool orReplace = false;
    QStringList columns;
    std::vector<bool> columnsQuoted;
    SelectP select;
};

struct CreateSequence {
    Name name;
    qint64 start = 1;
    qint64 increment = 1;
    bool hasStart = false;
    bool hasMin = false;
    qint64 minValue = 1;
};

struct CreateIndex {
    Name name;
    Name table;
    bool unique = false;
    std::vector<OrderItem> columns;
};

struct Drop {
    QString what;  // TABLE, VIEW, SEQUENCE, INDEX
    Name name;
};

struct Insert {
    Name table;
    QStringList columns;
    std::vector<bool> columnsQuoted;
    std::vector<std::vector<ExprP>> values;  // one row (Oracle has no multi-row VALUES)
    SelectP select;
};

struct Assignment {
    QStringList columns;  // one, or several for (a, b) = (subquery)
    std::vector<bool> columnsQuoted;
    ExprP value;
};

struct Update {
    Name table;
    QString alias;
    bool aliasQuoted = false;
    std::vector<Assignment> set;
    ExprP where;
};

struct Delete {
    Name table;
    QString alias;
    bool aliasQuoted = false;
    ExprP where;
};

struct AlterTableAdd {
    Name table;
    std::vector<ColumnDef> columns;
};

}  // namespace arven::sql::tr
