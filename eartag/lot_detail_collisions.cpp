// A collision that reached the database: another station stored the same
// DIA for an animal of the lot, or took the same place in the day's
// slaughter sequence, between this station's reading and its writing (the
// duplicate rule and the new animal's numbering read before they write).
// The database refuses the second writer (UX_REGISTRO_ABATE_ID_DIA,
// UQ_REGISTRO_ABATE_SEQUENCIA_ABATE); the operator gets the rule's own words
// for it, not the server's.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"

namespace arven {

using eartag::F;

QString TF_ManutencaoBrincosDetalhe::collisionMessage(const QString& serverMessage)
{
    // Both engines name the index's columns or the constraint in the message
    // of a duplicate key (ORA-00001).
    if (!serverMessage.startsWith(QLatin1String("ORA-00001")) || !cds_Brincos->active() || cds_Brincos->isEmpty())
        return serverMessage;
    if (serverMessage.contains(QLatin1String("ID_DIA")))
        return QStringLiteral("O DIA \"%1\" já existe!").arg(F(*cds_Brincos, "NUMERO_DIA").asString());
    if (serverMessage.contains(QLatin1String("SEQUENCIA_ABATE")))
        return QStringLiteral("A sequência de abate \"%1\" já existe!").arg(F(*cds_Brincos, "SEQUENCIA_ABATE").asString());
    return serverMessage;
}

}  // namespace arven
