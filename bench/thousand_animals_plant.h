/*
 * Writes the rows of the posting and anomaly benchmarks' plant through `row`: a one-company
 * catalogue, a purchase chain from order to lot pen, then per animal one DIA, one slaughter record
 * and one anomaly, all on one day. fillThousandAnimalsWithPenReason runs fillThousandAnimals first
 * and then adds a second destination and a pen reason tied to it, so it depends on rows the base
 * fill has already written. Both take the connection the plant recipe hands them and write nothing
 * else.
 */
#pragma once
// The plant of the posting and anomaly benchmarks: one open, tracked lot of
// 1,000 animals (each with its DIA and one band-A anomaly at the final
// classification), traceability 2, downgrade and bands on.
#include "window_session.h"

namespace arven::bench {

// The one slaughter day: the purchase order, the lot and every slaughter record carry it at
// midnight.
inline const QDate kThousandDay(2024, 12, 13);
// Sets the receipt item's QUANTIDADE, the GTA's FAIXA2_M and the number of loop passes below, so
// the received count and the written animals always agree.
constexpr int kThousandAnimals = 1000;

inline void fillThousandAnimals(data::Connection& c)
{
    // Midnight of the day, the timestamp every dated row below takes.
    const QDateTime day(kThousandDay, QTime(0, 0));
    // Traceability version 2 and slaughter sequence type "E" are the plant's global settings; the
    // header's "traceability 2" refers to this row.
    row(c, QStringLiteral("ARVEN.CONFIG_ARVEN"), {{"ID_CONFIG_ARVEN", 1}, {"VERSAO_RASTREABILIDADE", 2}, {"TIPO_SEQUENCIA_ABATE", QStringLiteral("E")}});
    row(c, QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", QStringLiteral("FRIGORÍFICO")}});
    row(c, QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", 1}, {"NOME", QStringLiteral("SUPERVISOR")},
        {"USERNAME", QStringLiteral("SUPERVISOR")}, {"VISUALIZA_RASTREABILIDADE", 1}, {"PERMITE_REORGANIZAR_SEQ_ABATE", 1}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", 1}, {"SIGLA", QStringLiteral("UE")}, {"DESCRICAO", QStringLiteral("UE")}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("L")}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 1},
        {"UTILIZA_APONTAMENTO_OCORRENCIA", 1}, {"REBAIXAMENTO_PROCEDENCIA", 1}, {"UTILIZA_DESCLASSIFICACAO_BANDA", 1}});
    row(c, QStringLiteral("ARVEN_PEC.PARAMETRO_ORDEM_COMPRA_GADO"), {{"CODIGO_EMPRESA", 1}, {"ACERTO_POR_IDADE_ANIMAL", 1}});
    row(c, QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}});
    row(c, QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}, {"ID_GENERO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.IDADE"), {{"ID_IDADE", 1}, {"DESCRICAO", QStringLiteral("ATÉ 24")}, {"MESES_INICIO", 0}, {"MESES_FIM", 24}});
    row(c, QStringLiteral("ARVEN_PEC.GENERO_IDADE"), {{"ID_GENERO", 1}, {"ID_IDADE", 1}});
    row(c, QStringLiteral("ARVEN_PEC.RACA"), {{"ID_RACA", 1}, {"DESCRICAO", QStringLiteral("NELORE")}});
    // A second breed exists only in the catalogue: every animal below is written with ID_RACA 1.
    row(c, QStringLiteral("ARVEN_PEC.RACA"), {{"ID_RACA", 2}, {"DESCRICAO", QStringLiteral("ANGUS")}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 1}, {"DESCRICAO", QStringLiteral("NORMAL")}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.OCORRENCIA_QUALIDADE"), {{"ID_OCORRENCIA_QUALIDADE", 1}, {"CODIGO", QStringLiteral("HEM")}});
    // Each of the five codes gets a reason row. Only the four codes that contain '#' also get a
    // destination 1 row that disqualifies with result "NE"; "HEM" stays a plain reason.
    for (const char* m : {"HEM", "B#D.I.A.", "S#D.I.A.", "I#D.I.A.", "R#D.I.A."}) {
        row(c, QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QString::fromLatin1(m)}, {"DESCRICAO", QString::fromLatin1(m)}});
        if (QString::fromLatin1(m).contains(QLatin1Char('#')))
            row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", 1}, {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(m)},
                {"DESCLASSIFICA", 1}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}});
    }
    // The purchase chain links by id 1 at each step: order, receipt, receipt item, then the GTA
    // and the lot pen that point back to them.
    row(c, QStringLiteral("ARVEN_PEC.ORDEM_COMPRA_GADO"), {{"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}});
    row(c, QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}});
    row(c, QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"QUANTIDADE", kThousandAnimals}});
    // FAIXA2_M holds the whole head count on the GTA.
    row(c, QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"NUMERO_GTA", QStringLiteral("G1")},
        {"FAIXA2_M", kThousandAnimals}});
    // Open (not closed) so that the destination and age may change.
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE"), {{"ID_LOTE_ABATE", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"DATA", day},
        {"SEQUENCIA", 1}, {"ID_DESTINO_ABATE", 1}});
    // RASTREADO 1 on the lot's only pen marks the lot as tracked and ties it to receipt item 1.
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", 1}, {"ID_LOTE_ABATE", 1},
        {"ID_ITEM_RECEBIMENTO_GADO", 1}, {"RASTREADO", 1}});
    // Animal i gets ids equal to i in DIA and slaughter record and slaughter sequence i, so the
    // three run 1 to 1000 together.
    for (int i = 1; i <= kThousandAnimals; ++i) {
        // "1055" followed by i padded to 11 digits; for i = 7 this gives "105500000000007". The
        // same string is both the DIA number and the ear tag.
        const QString dia = QStringLiteral("1055%1").arg(i, 11, 10, QLatin1Char('0'));
        row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", i}, {"ID_GTA", 1}, {"NUMERO_DIA", dia}, {"SEXO", QStringLiteral("M")},
            {"ID_RACA", 1}, {"IDADE_MESES", 20}});
        // ULTIMO_PONTO_ATUALIZADO "FIN" puts each animal at the final classification, the same
        // control point as its anomaly below.
        row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", i}, {"ID_LOTE_ABATE", 1},
            {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}, {"SEQUENCIA_ABATE", i}, {"ID_DIA", i}, {"NUMERO_BRINCO", dia},
            {"ID_TIPIFICACAO", 1}, {"SEXO", QStringLiteral("M")}, {"ID_IDADE", 1}, {"ID_RACA", 1}, {"ID_ESPECIE", 1},
            {"ULTIMO_PONTO_ATUALIZADO", QStringLiteral("FIN")}});
        // Anomaly ids run from 100001 to 101000, one per animal, each a band "A" "HEM" at point
        // "FIN".
        row(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", 100000 + i}, {"ID_REGISTRO_ABATE", i},
            {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")}, {"PONTO_CONTROLE", QStringLiteral("FIN")}, {"BANDA", QStringLiteral("A")}});
    }
}

// The thousand animals, plus a pen reason ("CUR01") Europe downgrades to the
// home market: the plant of the anomaly benchmarks.
inline void fillThousandAnimalsWithPenReason(data::Connection& c)
{
    // The base plant comes first; the rows below refer to destination 1 and to reasons it wrote.
    fillThousandAnimals(c);
    // Destination 2 is the target of the downgrade below.
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", 2}, {"SIGLA", QStringLiteral("MI")},
        {"DESCRICAO", QStringLiteral("MERCADO INTERNO")}, {"ATIVO", 1}});
    // CUR01 is made active and visible at every point the VISIB_ columns name.
    row(c, QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QStringLiteral("CUR01")},
        {"DESCRICAO", QStringLiteral("ANIMAL CONTUNDIDO NO CURRAL")}, {"ATIVO", 1}, {"VISIBILIDADE", QStringLiteral("A")},
        {"VISIB_CURRAL", 1}, {"VISIB_CALHA", 1}, {"VISIB_CRONOLOGIA", 1}, {"VISIB_DIF", 1}, {"VISIB_CLASSFINAL", 1},
        {"VISIB_PH", 1}, {"VISIB_CAMARA", 1}});
    // Under destination 1, CUR01 disqualifies with "NE" and sends the animal to destination 2
    // through ID_DESTINO_REBAIXAMENTO.
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", 1}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("CUR01")},
        {"DESCLASSIFICA", 1}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}, {"ID_DESTINO_REBAIXAMENTO", 2}});
}

}  // namespace arven::bench
