#pragma once
// The parsed form of an anonymous block: what the parser builds once and the
// runner walks on every run. Variables live in numbered slots (nested blocks
// get their own), cursors in numbered entries; SQL statements are kept as
// text in which every variable reference is already a bind marker.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace arven::sql::plsql {

// The cursor attributes; cursor -1 is the implicit cursor SQL%.
enum class Attribute { Found, NotFound, RowCount, IsOpen };

// Where a bind marker of a rebuilt SQL text takes its value from.
struct BindSource {
    enum class Kind { Caller, Variable, Attribute };
    Kind kind = Kind::Caller;
    QString marker;      // the name in the text, without the colon
    int slot = -1;       // Variable: the slot; Attribute: the cursor (-1: SQL)
    Attribute attribute = Attribute::Found;
};

struct SqlTemplate {
    QString text;
    std::vector<BindSource> binds;
    int position = 0;  // where it starts in the block, for messages
};

// Coarse declared type of a variable: decides the conversion on assignment.
enum class VarType { Any, Number, Text, Date, Boolean };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum class Kind {
        Literal,    // value
        Variable,   // slot
        Bind,       // name: a bind of the caller
        Attr,       // cursor (-1: SQL), attribute
        Not,        // left
        Negate,     // left
        Binary,     // op, left, right: arithmetic, ||, comparisons, AND, OR
        IsNull,     // left
        IsNotNull,  // left
        Sql,        // anything else: run as SELECT ... FROM DUAL
    };
    Kind kind = Kind::Literal;
    QVariant value;
    int slot = -1;
    QString name;
    Attribute attribute = Attribute::Found;
    ExprPtr left;
    ExprPtr right;
    SqlTemplate sql;          // Sql: the query that yields the value
    bool condition = false;   // Sql: a condition (one row when true)
    int position = 0;
};

struct Stmt;
using StmtList = std::vector<std::unique_ptr<Stmt>>;

struct Block;

struct Stmt {
    enum class Kind {
        Null,
        Assign,       // slot := expr
        Call,         // name(args)
        RaiseAppError,// RAISE_APPLICATION_ERROR(args)
        Dml,          // INSERT / UPDATE / DELETE / MERGE: sql
        SelectInto,   // sql, into
        Open,         // cursor, args
        Fetch,        // cursor, into
        Close,        // cursor
        If,           // branches, elseBody
        Commit,
        Rollback,
        Block,        // block
        Raise,        // name ("" re-raises the exception being handled)
    };
    Kind kind = Kind::Null;
    int position = 0;
    int slot = -1;
    int cursor = -1;
    ExprPtr expr;
    QString name;
    std::vector<ExprPtr> args;
    SqlTemplate sql;
    std::vector<int> into;
    std::vector<std::pair<ExprPtr, StmtList>> branches;
    StmtList elseBody;
    bool hasElse = false;
    std::unique_ptr<plsql::Block> block;
};

struct Handler {
    QStringList names;  // exception names; empty with others = true
    bool others = false;
    StmtList body;
};

struct Block {
    std::vector<std::pair<int, ExprPtr>> variables;  // slot and its initial value (may be null)
    std::vector<int> cursors;                        // cursors declared here
    StmtList body;
    std::vector<Handler> handlers;
};

struct Variable {
    QString name;
    VarType type = VarType::Any;
    bool constant = false;
};

struct Cursor {
    QString name;
    std::vector<int> paramSlots;
    SqlTemplate query;
};

struct Program {
    QString source;
    std::vector<Variable> variables;
    std::vector<Cursor> cursors;
    std::unique_ptr<Block> root;
};

// Names of the exceptions the runner raises and handlers can name.
extern const char* const kNoDataFound;
extern const char* const kTooManyRows;
extern const char* const kInvalidCursor;
extern const char* const kCursorAlreadyOpen;
extern const char* const kValueError;
extern const char* const kZeroDivide;
bool isKnownException(const QString& name);

}  // namespace arven::sql::plsql
