#pragma once
// Rows of a small hand-written plant for the test fixtures: any row with
// every value bound, and a slaughter lot with what hangs off it (purchase
// order, reception, pen, GTA) and its animals.
#include "platform/data/connection.h"
#include "platform/server/insert_row.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace arven::testing {

inline QDateTime at(const QDate& d, int h = 0, int m = 0) { return QDateTime(d, QTime(h, m)); }

// INSERT with every value bound.
inline void row(data::Connection& c, const QString& table, data::NamedValues values)
{
    server::insertRow(c, table, values);
}

// A slaughter lot: its purchase order (id 100 + id) for `farmer`, one
// reception the day before, one tracked or untracked pen of `head` animals,
// its GTA, and the lot itself at `sequence`, closed at 18:00 or not.
struct LotRows {
    int id;
    int company;
    QDate day;
    int sequence;
    int farmer;
    QVariant destination;
    bool tracked = true;
    bool closed = false;
    int head = 10;
};

inline void lot(data::Connection& c, const LotRows& l)
{
    const int oc = 100 + l.id;
    row(c, QStringLiteral("ARVEN_PEC.ORDEM_COMPRA_GADO"), {{"ID_ORDEM_COMPRA_GADO", oc}, {"CODIGO_EMPRESA", l.company},
        {"DATA_ABATE", at(l.day)}, {"ID_PROPRIEDADE_RURAL", l.farmer}, {"ID_ENTIDADE_PROPRIETARIO", l.farmer},
        {"QUANTIDADE", l.head}});
    row(c, QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", l.id}, {"ID_ORDEM_COMPRA_GADO", oc},
        {"CODIGO_EMPRESA", l.company}, {"DATA_RECEBIMENTO", at(l.day.addDays(-1), 15)}});
    row(c, QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", l.id},
        {"ID_RECEBIMENTO_GADO", l.id}, {"CURRAL", QStringLiteral("C01")}, {"QUANTIDADE", l.head}});
    row(c, QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", l.id}, {"ID_RECEBIMENTO_GADO", l.id}, {"CODIGO_EMPRESA", l.company},
        {"NUMERO_GTA", QStringLiteral("GTA%1").arg(l.id)}});
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE"), {{"ID_LOTE_ABATE", l.id}, {"ID_ORDEM_COMPRA_GADO", oc},
        {"DATA", at(l.day)}, {"SEQUENCIA", l.sequence}, {"NUMERO_LOTE", l.id}, {"ID_DESTINO_ABATE", l.destination},
        {"DATA_ENCERRAMENTO", l.closed ? QVariant(at(l.day, 18)) : QVariant()},
        {"USUARIO_ENCERRAMENTO", l.closed ? QVariant(QStringLiteral("SUPERVISOR")) : QVariant()}});
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", l.id}, {"ID_LOTE_ABATE", l.id},
        {"ID_ITEM_RECEBIMENTO_GADO", l.id}, {"RASTREADO", l.tracked ? 1 : 0}});
}

// One slaughtered animal with DIA id 5000 + id and ear tag "BR<id>".
inline void animal(data::Connection& c, int id, int lotId, int company, const QDate& day, int sequence)
{
    row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", id}, {"ID_LOTE_ABATE", lotId},
        {"CODIGO_EMPRESA", company}, {"DATA_ABATE", at(day)}, {"SEQUENCIA_ABATE", sequence},
        {"ID_DIA", 5000 + id}, {"NUMERO_BRINCO", QStringLiteral("BR%1").arg(id)}});
}

}  // namespace arven::testing
