// ARVEN_PEC.PKG_LOTE_ABATE: texts of a cattle purchase order.
//  PROPRIEDADE_RURAL(oc)  the farm: "<name> - <town>/<state>"; null for an
//                         unknown order or one without a farm.
//  NOME_PECUARISTA(oc)    the name of the order's owner (cattle farmer).
#include "platform/data/value.h"
#include "platform/server/routines.h"

namespace arven::server::detail {

void registerPkgLoteAbate(sql::Extensions& ext)
{
    ext.addFunction(QStringLiteral("ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL"),
                    {[](sql::Session& s, const std::vector<QVariant>& a) -> QVariant {
                         // A null order gives null without running a query.
                         if (data::isNull(arg(a, 0))) return {};
                         // This is an inner join, so an order without a farm, or whose farm row is
                         // missing, yields no row and therefore null.
                         const sql::ResultSet rs = s.query(QStringLiteral(
                             "SELECT P.DESCRICAO, P.MUNICIPIO, P.UF FROM ARVEN_PEC.ORDEM_COMPRA_GADO OC, ARVEN_PEC.PROPRIEDADE_RURAL P "
                             "WHERE P.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL AND OC.ID_ORDEM_COMPRA_GADO = :OC"),
                             data::paramsOf({{"OC", data::valueToFloat(arg(a, 0))}}));
                         if (rs.rows.empty()) return {};
                         const auto& r = rs.rows.front();
                         QString text = data::valueToString(r[0]);
                         const QString town = data::valueToString(r[1]);
                         const QString uf = data::valueToString(r[2]);
                         // Town and state are appended only when the town is not empty. For
                         // example, name Sol, town Rio Verde and state GO give "Sol - Rio
                         // Verde/GO". An empty state gives "Sol - Rio Verde", and an empty town
                         // gives just "Sol", even when a state is stored.
                         if (!town.isEmpty()) text += QStringLiteral(" - ") + town + (uf.isEmpty() ? QString() : QLatin1Char('/') + uf);
                         return text;
                     }, 1, false});
    ext.addFunction(QStringLiteral("ARVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA"),
                    {[](sql::Session& s, const std::vector<QVariant>& a) -> QVariant {
                         if (data::isNull(arg(a, 0))) return {};
                         // scalar gives null when no row matches, so an unknown order or a missing
                         // owner returns null, just as a null argument does.
                         return scalar(s, QStringLiteral(
                             "SELECT E.NOME FROM ARVEN_PEC.ORDEM_COMPRA_GADO OC, ARVEN_VEN.ENTIDADE E "
                             "WHERE E.ID_ENTIDADE = OC.ID_ENTIDADE_PROPRIETARIO AND OC.ID_ORDEM_COMPRA_GADO = :OC"),
                             data::paramsOf({{"OC", data::valueToFloat(arg(a, 0))}}));
                     }, 1, false});
}

}  // namespace arven::server::detail
