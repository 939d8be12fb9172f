// ARVEN_VEN.PKG_LAYOUT_EXP.setar_data_utilizacao(layout): stamps the
// layout's last use with the server's clock; an unknown layout is refused.
#include "platform/data/value.h"
#include "platform/server/routines.h"

namespace arven::server::detail {

void registerPkgLayoutExp(sql::Extensions& ext)
{
    ext.addProcedure(QStringLiteral("ARVEN_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO"),
                     [](sql::Session& s, const std::vector<QVariant>& a) {
                         const QVariant id = arg(a, 0);
                         // A null id skips the UPDATE and counts as zero rows, so it is refused
                         // with the same message as an unknown layout.
                         const qint64 n = data::isNull(id) ? 0 : s.exec(QStringLiteral(
                             "UPDATE ARVEN_VEN.LAYOUT_EXP SET DATA_ULTIMA_UTILIZACAO = :AGORA WHERE ID_LAYOUT_EXP = :ID"),
                             data::paramsOf({{"AGORA", s.sysdate()}, {"ID", data::valueToFloat(id)}}));
                         // n is the number of rows updated; the timestamp comes from the session's
                         // sysdate.
                         if (n == 0)
                             refuse(QStringLiteral("Layout Etiqueta (%1) não localizado.").arg(data::valueToString(id)));
                     });
}

}  // namespace arven::server::detail
