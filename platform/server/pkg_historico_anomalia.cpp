// ARVEN_PEC.PKG_HISTORICO_ANOMALIA.RETORNA_PROXIMA_PROCEDENCIA(record,
// point, reason, reserved, band): the destination the half-carcass would be
// downgraded to if the reason were recorded at that point: the destination
// it holds before the point (the stored destination of the previous point
// for that band, the lot's destination before the first point or when none
// is stored yet), then the reason's rule there. Null when no rule applies
// (the reason does not disqualify there, or names no downgrade), for an
// unknown record, or for an unknown point. The fourth argument is reserved;
// callers pass 0. REPROCESSA_ANOMALIAS lives with the classification.
#include "platform/data/value.h"
#include "platform/server/routines.h"

namespace arven::server::detail {

namespace {

QVariant nextDestination(sql::Session& s, const std::vector<QVariant>& a)
{
    if (data::isNull(arg(a, 0)) || data::isNull(arg(a, 2))) return {};
    const double id = data::valueToFloat(arg(a, 0));
    const QString point = data::valueToString(arg(a, 1)).trimmed().toUpper();
    const QString reason = data::valueToString(arg(a, 2));
    const bool bandB = data::valueToString(arg(a, 4)).trimmed().toUpper() == QLatin1String("B");
    // The column holding the destination before each point, per band.
    static const QStringList points = {QStringLiteral("CUR"), QStringLiteral("CAL"), QStringLiteral("CRO"),
                                       QStringLiteral("DIF"), QStringLiteral("FIN"), QStringLiteral("PH"), QStringLiteral("CAM")};
    static const QStringList columnsA = {QString(), QStringLiteral("R.PROCEDENCIA_CURRAL"), QStringLiteral("R.PROCEDENCIA_CALHA"),
                                         QStringLiteral("R.PROCEDENCIA_CRONOLOGIA"), QStringLiteral("R.PROCEDENCIA_DIF"),
                                         QStringLiteral("R.PROCEDENCIA_CLASSFINAL"), QStringLiteral("R.PROCEDENCIA_PH")};
    static const QStringList columnsB = {QString(), QStringLiteral("R.PROCEDENCIA_CURRAL"), QStringLiteral("R.PROCEDENCIA_CALHA"),
                                         QStringLiteral("R.PROCEDENCIA_CRONOLOGIA"), QStringLiteral("R.PROCEDENCIA_DIF_B"),
                                         QStringLiteral("R.PROCEDENCIA_CLASSFINAL_B"), QStringLiteral("R.PROCEDENCIA_PH_B")};
    const int i = points.indexOf(point);
    if (i < 0) return {};
    const QString before = (bandB ? columnsB : columnsA)[i];
    const QString destination = before.isEmpty() ? QStringLiteral("L.ID_DESTINO_ABATE")
                                                  : QStringLiteral("NVL(%1, L.ID_DESTINO_ABATE)").arg(before);
    const sql::ResultSet rs = s.query(QStringLiteral(
        "SELECT M.DESCLASSIFICA, M.ID_DESTINO_REBAIXAMENTO FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L, "
        "ARVEN_PEC.DESTINO_ABATE_MOTIVO M WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE AND R.ID_REGISTRO_ABATE = :ID "
        "AND M.ID_DESTINO_ABATE = %1 AND M.MOTIVO_DESCLASSIFICACAO = :MOTIVO").arg(destination),
        data::paramsOf({{"ID", id}, {"MOTIVO", reason}}));
    if (rs.rows.empty() || data::isNull(rs.rows[0][0]) || data::valueToInteger(rs.rows[0][0]) != 1) return {};
    return rs.rows[0][1];
}

}  // namespace

void registerPkgHistoricoAnomalia(sql::Extensions& ext)
{
    ext.addFunction(QStringLiteral("ARVEN_PEC.PKG_HISTORICO_ANOMALIA.RETORNA_PROXIMA_PROCEDENCIA"), {nextDestination, 5, false});
}

}  // namespace arven::server::detail
