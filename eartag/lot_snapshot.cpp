// The lot snapshot of the detail window: the lot list's hand-over and the
// one-row read of the lot.
#include "eartag/lot_snapshot.h"

#include "eartag/dataset_shorthands.h"
#include "platform/data/query.h"
#include "platform/data/value.h"

namespace arven {

using eartag::isOne;

// Null never matches. Otherwise the candidate is compared as a float, so 12 matches an entry 12.0.
// With an empty list, which is the case before the list opened its companies, every candidate is
// refused.
bool LotSelection::companyPermitted(const QVariant& candidate) const
{
    return !data::isNull(candidate) && permittedCompanies.contains(data::valueToFloat(candidate));
}

QVariant LotSelection::dayParam() const
{
    // A valid day binds as that day at 00:00; an invalid or empty QDate binds null.
    return day.isValid() ? QVariant(QDateTime(day, QTime(0, 0))) : QVariant();
}

// The (+) outer join keeps a lot that has no destination, with null SIGLA_PROCEDENCIA and
// UTILIZA_CRONOLOGIA. ABATE_ENCERRADO is 1 only when both the closing date and the closing user
// are set.
void prepareLotRowQuery(data::Query& q)
{
    // The lot list's columns for one lot; its company and day as the list
    // selects them.
    q.setSQL(QStringLiteral(
        "SELECT OC.CODIGO_EMPRESA,\n"
        "       L.DATA,\n"
        "       SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(OC.ID_ORDEM_COMPRA_GADO), 1, 200) AS PROPRIEDADE_RURAL,\n"
        "       SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(OC.ID_ORDEM_COMPRA_GADO), 1, 200) AS PECUARISTA,\n"
        "       L.ID_LOTE_ABATE,\n"
        "       OC.ID_ORDEM_COMPRA_GADO,\n"
        "       L.SEQUENCIA,\n"
        "       DA.SIGLA AS SIGLA_PROCEDENCIA,\n"
        "       DA.UTILIZA_CRONOLOGIA,\n"
        "       L.ID_DESTINO_ABATE,\n"
        "       CASE WHEN L.DATA_ENCERRAMENTO IS NOT NULL AND L.USUARIO_ENCERRAMENTO IS NOT NULL\n"
        "            THEN 1 ELSE 0 END AS ABATE_ENCERRADO\n"
        "  FROM ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.ORDEM_COMPRA_GADO OC, ARVEN_PEC.DESTINO_ABATE DA\n"
        " WHERE OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
        "   AND DA.ID_DESTINO_ABATE(+) = L.ID_DESTINO_ABATE\n"
        "   AND L.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
        "   AND OC.CODIGO_EMPRESA = :EMPRESA\n"
        "   AND L.DATA = :DATA\n"));
    // The parameters are typed before any value is bound, so readLotRow can set values, null
    // included, without the types depending on them.
    q.paramByName(QStringLiteral("ID_LOTE_ABATE")).setDataType(data::FieldType::Float);
    q.paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    q.paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::DateTime);
}

bool readLotRow(data::Query& q, const QVariant& lotId, LotSnapshot& snapshot)
{
    // The hand-over part is kept and the row part reset to defaults, so a failed read leaves no
    // values from an earlier lot.
    const LotSelection selection = snapshot.selection;
    snapshot = LotSnapshot{};
    snapshot.selection = selection;

    q.close();
    // A null id binds null, and in SQL "= NULL" is never true, so no row comes back and the
    // function returns false.
    q.paramByName(QStringLiteral("ID_LOTE_ABATE")).setValue(data::isNull(lotId) ? QVariant() : QVariant(data::valueToFloat(lotId)));
    q.paramByName(QStringLiteral("EMPRESA")).setValue(selection.company);
    q.paramByName(QStringLiteral("DATA")).setValue(selection.dayParam());
    q.open();
    // Closed at once: an open cursor holds its read snapshot on the embedded
    // file, and the window would stop seeing what other stations store.
    struct CloseAfter {
        data::Query& q;
        // The guard closes the query on every return after open, the early false and any exception
        // from the reads below included.
        ~CloseAfter() { q.close(); }
    } closeAfter{q};
    // No row: found stays false and the row part stays as reset above.
    if (q.eof()) return false;

    auto value = [&](const char* field) { return q.fieldByName(QString::fromLatin1(field)).value(); };
    auto text = [&](const char* field) { return q.fieldByName(QString::fromLatin1(field)).asString(); };
    snapshot.found = true;
    snapshot.lotId = value("ID_LOTE_ABATE");
    snapshot.company = value("CODIGO_EMPRESA");
    snapshot.slaughterDate = value("DATA");
    snapshot.purchaseOrder = value("ID_ORDEM_COMPRA_GADO");
    snapshot.destination = value("ID_DESTINO_ABATE");
    snapshot.origin = value("SIGLA_PROCEDENCIA");
    snapshot.chronology = isOne(q.fieldByName(QStringLiteral("UTILIZA_CRONOLOGIA")));
    snapshot.closed = isOne(q.fieldByName(QStringLiteral("ABATE_ENCERRADO")));
    snapshot.sequence = text("SEQUENCIA");
    snapshot.farmer = text("PECUARISTA");
    snapshot.farm = text("PROPRIEDADE_RURAL");
    return true;
}

}  // namespace arven
