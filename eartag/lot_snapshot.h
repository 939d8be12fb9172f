#pragma once
// The lot a detail window maintains, as plain values. Two parts:
//  - what the lot list hands over when it opens one of its lots (the list's
//    company and day, the operator's rights), fixed for the window's life;
//  - the lot's row, read by its id when the window shows and again after
//    each action that counts (one row, the same columns the lot list reads).
// The detail window and the windows it opens read the lot only from here;
// none of them reads the lot list's datasets.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace arven::data {
class Query;
}

namespace arven {

// What the lot list hands a window it opens on one of its lots.
struct LotSelection {
    QVariant lotId;       // ID_LOTE_ABATE of the list's current lot (null: none)
    QVariant company;     // the list's company, as a number (null: none chosen)
    QDate day;            // the list's slaughter date
    bool editable = false;       // the list's Permitido (VISUALIZA_RASTREABILIDADE = 1)
    bool mayPrint = false;       // PERMITE_IMP_ETQ_MAN_BRINCO <> 0
    bool mayReorganize = false;  // PERMITE_REORGANIZAR_SEQ_ABATE = 1
    // The session's restrictions, as the list read them (GET_NO_*): the
    // server refuses those statements; the windows offer none of them.
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
    // The companies the login may work for (the list's company box), as
    // numbers; empty before the list opened its companies.
    QList<double> permittedCompanies;

    bool companyPermitted(const QVariant& company) const;
    // The day as the statements bind it: midnight, or null without a date.
    QVariant dayParam() const;
};

struct LotSnapshot {
    LotSelection selection;

    // --- the lot's row (all null / false while no row was read) ---
    bool found = false;
    QVariant lotId;          // ID_LOTE_ABATE
    QVariant company;        // CODIGO_EMPRESA of the lot's purchase order
    QVariant slaughterDate;  // DATA
    QVariant purchaseOrder;  // ID_ORDEM_COMPRA_GADO
    QVariant destination;    // ID_DESTINO_ABATE
    QVariant origin;         // SIGLA_PROCEDENCIA: the destination's code
    bool chronology = false; // UTILIZA_CRONOLOGIA = 1
    bool closed = false;     // ABATE_ENCERRADO = 1: a closing date and user
    // The header the windows show: SEQUENCIA, PECUARISTA, PROPRIEDADE_RURAL.
    QString sequence, farmer, farm;
};

// Gives `q` the one-row statement of a lot: by its id, as the lot list
// shows it for its company and day (a lot moved to another day or company
// is no longer the list's).
void prepareLotRowQuery(data::Query& q);

// Reads lot `lotId` (under the selection's company and day) into the
// snapshot's row part; without a row the part is cleared and false returned.
bool readLotRow(data::Query& q, const QVariant& lotId, LotSnapshot& snapshot);

}  // namespace arven
