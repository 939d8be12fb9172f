// Which select-list subqueries the PostgreSQL translation joins LATERAL (the
// rows they give on both engines are cases/scalar_lateral.test): a rewrite
// that silently stops applying leaves the rows right and the lot's animal list
// slow again, one count per animal.
#include "platform/sql/translator.h"

#include <gtest/gtest.h>

using namespace arven;

namespace {

// One select-list subquery shape: a label shown by SCOPED_TRACE, the Oracle text to translate, and
// the expected number of LATERAL joins.
struct LateralCase {
    const char* what;
    const char* oracle;
    // Zero means the rewrite must leave the subquery inline in the select list.
    int joins;  // LATERAL joins in the PostgreSQL text
};

// The cases with a nonzero count are correlated subqueries with one plain aggregate: one per
// subquery, also when the outer table is named with its schema, inside a FROM subquery, or beside
// DISTINCT with ROWNUM. The zero cases cover the shapes that must stay inline: beside a bare *,
// uncorrelated, no aggregate, a GROUP BY in the subquery, ROWNUM inside it, an expression wrapped
// around the aggregate, an aggregate over the outer row's column, and a grouped outer query.
const LateralCase kCases[] = {
    {"the animal list's count per lot",
     "SELECT DISTINCT (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = R.ID_LOTE_ABATE) "
     "AS TOTAL_ABATIDO, R.ID_REGISTRO_ABATE FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L "
     "WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE AND R.ID_LOTE_ABATE = :ID_LOTE_ABATE ORDER BY 1",
     1},
    {"two aggregates",
     "SELECT (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE), "
     "(SELECT MAX(X.PESO) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE) FROM ARVEN_PEC.LOTE_ABATE L",
     2},
    {"by the schema table's name",
     "SELECT (SELECT SUM(X.PESO) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = ARVEN_PEC.LOTE_ABATE.ID_LOTE_ABATE) "
     "FROM ARVEN_PEC.LOTE_ABATE",
     1},
    {"inside a FROM subquery",
     "SELECT * FROM (SELECT L.ID_LOTE_ABATE, (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X "
     "WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE) N FROM ARVEN_PEC.LOTE_ABATE L) T WHERE T.N > 0",
     1},
    {"ROWNUM with DISTINCT: after the limited FROM",
     "SELECT DISTINCT (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = R.ID_LOTE_ABATE) N "
     "FROM ARVEN_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = 10 AND ROWNUM <= 1",
     1},
    {"beside a bare *",
     "SELECT *, (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
     "FROM ARVEN_PEC.LOTE_ABATE L",
     0},
    {"uncorrelated: the server runs it once",
     "SELECT (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X) FROM ARVEN_PEC.LOTE_ABATE L", 0},
    {"not an aggregate",
     "SELECT (SELECT X.CRACHA FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
     "FROM ARVEN_PEC.LOTE_ABATE L",
     0},
    {"grouped",
     "SELECT (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE GROUP BY X.BANDA) "
     "FROM ARVEN_PEC.LOTE_ABATE L",
     0},
    {"with ROWNUM",
     "SELECT (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND ROWNUM <= 1) "
     "FROM ARVEN_PEC.LOTE_ABATE L",
     0},
    {"an expression around the aggregate",
     "SELECT (SELECT NVL(MAX(X.PESO), 0) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
     "FROM ARVEN_PEC.LOTE_ABATE L",
     0},
    {"the aggregate reads the outer row (it aggregates the outer query)",
     "SELECT (SELECT MAX(L.ID_LOTE_ABATE) FROM ARVEN_PEC.DESTINO_ABATE X WHERE X.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE) "
     "FROM ARVEN_PEC.LOTE_ABATE L",
     0},
    {"the outer query is grouped",
     "SELECT L.CODIGO_EMPRESA, (SELECT COUNT(*) FROM ARVEN_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = L.CODIGO_EMPRESA) "
     "FROM ARVEN_PEC.LOTE_ABATE L GROUP BY L.CODIGO_EMPRESA",
     0},
};

// Each case is translated twice: for PostgreSQL the number of "CROSS JOIN LATERAL" occurrences
// must equal joins, and for the default target the text must contain no LATERAL at all.
TEST(ScalarLateral, JoinsOnlyCorrelatedSingleAggregatesOnPostgres)
{
    for (const LateralCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // The translation yields a list of statements; the last one holds the translated query.
        const QString pg = sql::translate(QString::fromUtf8(c.oracle), sql::defaultCatalog(), sql::Target::Postgres).sql.last();
        // The count is of the exact phrase, so a join spelled any other way fails the check; the
        // full text is printed to help find the mismatch.
        EXPECT_EQ(pg.count(QStringLiteral("CROSS JOIN LATERAL")), c.joins) << pg.toStdString();
        const QString lite = sql::translate(QString::fromUtf8(c.oracle)).sql.last();
        EXPECT_FALSE(lite.contains(QStringLiteral("LATERAL"))) << lite.toStdString();
    }
}

}  // namespace
