#pragma once
// Internal: the emitter, which writes SQLite or PostgreSQL text from the
// syntax tree. A construct both engines share is written once, asking
// pg() where the two differ. Its parts live in one file per rewrite:
//   tr_expr.cpp        operators, literals, binds, names, CASE, sequences
//   tr_functions.cpp   Oracle functions -> native or ora_* functions
//   tr_select.cpp      query blocks, result-column names, FROM, DUAL, schemas
//   tr_rownum.cpp      ROWNUM conditions -> LIMIT, and where the block puts it
//   tr_outer_join.cpp  the (+) operator -> LEFT JOIN
//   tr_scalar_lateral.cpp  on PostgreSQL: correlated aggregate subqueries of
//                      a select list -> LATERAL joins
//   tr_dml.cpp         INSERT, UPDATE, DELETE
//   tr_ddl.cpp         CREATE / DROP / ALTER / TRUNCATE
//   tr_postgres.cpp    what only PostgreSQL needs: names, types, sequences
#include "platform/sql/tr_ast.h"
#include "platform/sql/translator.h"

#include <QHash>
#include <QSet>

namespace arven::sql::tr {

// Where a query block's ROWNUM limit goes (tr_rownum.cpp).
struct RownumPlan {
    enum class Shape {
        Plain,        // LIMIT at the end of the block
        LimitInFrom,  // grouped or DISTINCT: LIMIT inside the FROM
        WrapOrder,    // ORDER BY: limited inside, sorted outside
        WrapBranch,   // a branch of a compound query: limited inside
    };
    QString limit;  // SQLite text; empty when the block has no ROWNUM condition
    Shape shape = Shape::Plain;
    bool sortsOutside() const { return shape == Shape::WrapOrder; }
};

class Emitter {
public:
    Emitter(const std::vector<Token>& tokens, const Catalog& catalog, Translation& out, Target target = Target::Sqlite)
        : toks_(tokens), cat_(catalog), tr_(out), target_(target) {}

    bool pg() const { return target_ == Target::Postgres; }

    // Expressions (tr_expr.cpp): appends the SQLite text, returns the static type.
    ValueType expr(Expr& e, QString& out);
    ValueType func(Expr& e, QString& out);  // tr_functions.cpp
    QString bind(const QString& name);
    QString columnRef(const Name& n);

    // Queries (tr_select.cpp)
    void select(Select& s, QString& out);
    void block(QueryBlock& q, QString& out, std::vector<OrderItem>* orderBy, bool inCompound);
    void orderList(std::vector<OrderItem>& items, QString& out);
    QString tableName(const Name& n) const;
    QString oracleName(int tokBegin, int tokEnd) const;
    [[noreturn]] void fail(const QString& message, int tokIndex) const;

    // ROWNUM (tr_rownum.cpp). planRownum takes the ROWNUM conjuncts out of
    // the block's WHERE; the block emitter then calls openRownum before the
    // select list, limitedFrom in place of FROM and WHERE (false: not done
    // there) and closeRownum after its own ORDER BY (left out when the plan
    // sorts outside).
    RownumPlan planRownum(QueryBlock& q, const std::vector<OrderItem>* orderBy, bool inCompound);
    void openRownum(const RownumPlan& p, QString& out);
    bool limitedFrom(const RownumPlan& p, QueryBlock& q, std::vector<TableRef*>& items, QSet<QString>& used,
                     QString& out);
    void closeRownum(const RownumPlan& p, QueryBlock& q, std::vector<OrderItem>* orderBy, QString& out);
    // ROWNUM met as an expression: row_number() in a select list, an error elsewhere.
    ValueType rownumColumn(Expr& e, QString& out);
    // A comparison still holding ROWNUM is one that cannot become a LIMIT.
    void refuseRownumComparison(const Expr& e);
    // (+) joins (tr_outer_join.cpp): rewrites comma joins with (+) conditions.
    void convertOuterJoins(QueryBlock& q);
    // Select-list subqueries joined LATERAL (tr_scalar_lateral.cpp): the block
    // plans them before its select list, writes their items (and the same
    // subqueries in its ORDER BY) as columns of the joins (scalarLateralColumn:
    // false for any other expression) and the joins after its FROM.
    void planScalarLaterals(QueryBlock& q, bool hasFrom, const std::vector<OrderItem>* orderBy);
    bool scalarLateralColumn(const Expr& e, QString& out) const;
    void scalarLateralJoins(QString& out);

    // Statements (tr_dml.cpp, tr_ddl.cpp)
    void insert(Insert& s);
    void update(Update& s);
    void remove(Delete& s);
    void createTable(CreateTable& s);
    void createView(CreateView& s);
    void createSequence(CreateSequence& s);
    void createIndex(CreateIndex& s);
    void drop(Drop& s);
    void alterTableAdd(AlterTableAdd& s);
    void truncate(const Name& table);

    // PostgreSQL forms (tr_postgres.cpp)
    QString pgTableName(const Name& n) const;
    QString pgType(const QString& oracleType) const;
    QString pgSequence(const Name& n) const;
    QString pgSysdate();
    // A name for a subquery in FROM that has none (PostgreSQL wants one).
    QString derivedAlias();

    Translation& translation() { return tr_; }
    const Catalog& catalog() const { return cat_; }

private:
    struct Scope {
        QHash<QString, QString> implicitAlias;  // "SCHEMA.TABLE" -> TABLE for unaliased schema tables
    };
    void fromItem(TableRef& r, QString& out, Scope& scope, QSet<QString>& used);
    void registerScope(std::vector<TableRefP>& from, Scope& scope, QSet<QString>& used);
    void selectItems(QueryBlock& q, QString& out, bool fromDualOnly);
    void columnDef(ColumnDef& c, QString& out);
    QString schemaRegistration(const Name& n) const;
    QString guardNameFree(const QString& sqliteName) const;
    // Removes the ROWNUM conjuncts of `where`; returns the LIMIT expression or an empty text.
    QString extractRownumLimit(ExprP& where);

    const std::vector<Token>& toks_;
    const Catalog& cat_;
    Translation& tr_;
    Target target_;
    int derived_ = 0;
    std::vector<Scope> scopes_;
    int rownumAllowed_ = 0;  // > 0 while emitting a select list (ROWNUM -> row_number())
    QSet<QString> nextvalSeen_;  // sequences whose NEXTVAL the current row already took
    struct ScalarLateral {
        Expr* item;     // the subquery item of the select list
        QString alias;  // its join's name
        std::vector<const Expr*> orderedBy;  // the same subquery written again in ORDER BY
    };
    std::vector<ScalarLateral> scalarLaterals_;  // of the block being written
};

// Helpers shared by the emitter's files.
bool isAggregateName(const QString& upperName);
bool containsAggregate(const Expr& e);
bool hasRownum(const Expr& e);  // ROWNUM anywhere in the expression (tr_rownum.cpp)
QString identOf(const QString& name, bool quoted);  // quoted SQLite identifier
QString dateLiteralText(const QString& oracleText, int tokIndex, const Emitter& em);

}  // namespace arven::sql::tr
