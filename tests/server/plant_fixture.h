/*
 * Fills an empty plant through any connection with one fixed day of data, which suites such as the
 * file rights test reuse before adding rows of their own. writePlant inserts fixed keys, so it
 * runs once on a schema that does not yet hold these rows. Its order follows the references:
 * companies, ages and destinations first, then the reasons and their links, then the farm, the
 * purchase orders, the lots and last the records. Every order, lot and record carries kDay at
 * midnight.
 */
#pragma once
// A hand-written slaughter day: company 1 with lots 10 (SEQUENCIA 1) and 20
// (SEQUENCIA 2), company 2 with lot 30; animals of company 1 went to the line
// out of lot order: sequences 1 and 3 are lot 20, 2 and 4 lot 10.
// Destinations: 1 EUROPA (age <= 30 months, pH <= 5.8, falls to 3),
// 3 LISTA (falls to 4), 4 MERCADO INTERNO. Reason DIF01 downgrades EUROPA to
// LISTA; FIN02 is listed for EUROPA without disqualifying.
#include "server_fixture.h"

namespace arven::server::testing {

// An inline variable, so every test file that includes this header shares the one date.
inline const QDate kDay(2024, 12, 13);

inline void writePlant(data::Connection& c)
{
    // Statements without binds go through this helper; rows that need bound values call execSQL
    // with bind() directly.
    auto sql = [&](const char* text) { c.execSQL(QString::fromUtf8(text)); };
    sql("INSERT INTO ARVEN_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'MATRIZ')");
    sql("INSERT INTO ARVEN_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'FILIAL')");
    sql("INSERT INTO ARVEN_PEC.IDADE (ID_IDADE, DESCRICAO, CODIGO_IDADE, MESES_INICIO, MESES_FIM) VALUES (1, '0 A 24', 1, 0, 24)");
    sql("INSERT INTO ARVEN_PEC.IDADE (ID_IDADE, DESCRICAO, CODIGO_IDADE, MESES_INICIO, MESES_FIM) VALUES (2, '25 A 36', 2, 25, 36)");
    // Destinations go in as 4, 3, 1 because each names its lower one in ID_DESTINO_INFERIOR: 3
    // points at 4 and 1 at 3, so each referenced row already exists.
    sql("INSERT INTO ARVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, UTILIZA_CRONOLOGIA, IDADE_MAXIMA_MESES, PH_MAXIMO, ID_DESTINO_INFERIOR, ATIVO) "
        "VALUES (4, 'MI', 'MERCADO INTERNO', 0, NULL, NULL, NULL, 1)");
    sql("INSERT INTO ARVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, UTILIZA_CRONOLOGIA, IDADE_MAXIMA_MESES, PH_MAXIMO, ID_DESTINO_INFERIOR, ATIVO) "
        "VALUES (3, 'LST', 'LISTA', 0, NULL, NULL, 4, 1)");
    sql("INSERT INTO ARVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, UTILIZA_CRONOLOGIA, IDADE_MAXIMA_MESES, PH_MAXIMO, ID_DESTINO_INFERIOR, ATIVO) "
        "VALUES (1, 'UE', 'EUROPA', 1, 30, 5.8, 3, 1)");
    sql("INSERT INTO ARVEN_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO, VISIBILIDADE, VISIB_DIF) VALUES ('DIF01', 'CONTUSAO', 1, 'B', 1)");
    sql("INSERT INTO ARVEN_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO, VISIBILIDADE, VISIB_CLASSFINAL) VALUES ('FIN02', 'CONFORMACAO', 1, 'B', 1)");
    // Links both reasons to destination 1: DIF01 disqualifies and names 3 for the downgrade, FIN02
    // neither disqualifies nor names one.
    sql("INSERT INTO ARVEN_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE, MOTIVO_DESCLASSIFICACAO, DESCLASSIFICA, RESULTADO_CLASSIFICACAO, ID_DESTINO_REBAIXAMENTO) "
        "VALUES (1, 'DIF01', 1, 'NE', 3)");
    sql("INSERT INTO ARVEN_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE, MOTIVO_DESCLASSIFICACAO, DESCLASSIFICA, RESULTADO_CLASSIFICACAO, ID_DESTINO_REBAIXAMENTO) "
        "VALUES (1, 'FIN02', 0, 'EX', NULL)");
    sql("INSERT INTO ARVEN_PEC.DESTINO_SIGLA_RASTREABILIDADE (ID_DESTINO_ABATE, SIGLA, IDENTIFICACAO) VALUES (1, 'SB', 'SB-UE')");
    sql("INSERT INTO ARVEN_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1, 'JOAO DA SILVA')");
    sql("INSERT INTO ARVEN_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, MUNICIPIO, UF, ID_ENTIDADE) VALUES (1, 'FAZENDA BOA VISTA', 'AQUIDAUANA', 'MS', 1)");
    // Order 300 alone goes to company 2; orders 100 and 200 are company 1.
    for (int oc : {100, 200, 300})
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_ABATE, ID_PROPRIEDADE_RURAL, "
                                 "ID_ENTIDADE_PROPRIETARIO) VALUES (:OC, :EMPRESA, :DATA, 1, 1)"),
                  bind({{"OC", oc}, {"EMPRESA", oc == 300 ? 2 : 1}, {"DATA", QDateTime(kDay, QTime(0, 0))}}));
    // Each lot points at its own order, and through it at a company: lots 10 and 20 under orders
    // 100 and 200, lot 30 under order 300.
    const struct { int lot, oc, seq; } lots[] = {{10, 100, 1}, {20, 200, 2}, {30, 300, 1}};
    for (const auto& l : lots)
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA, SEQUENCIA, ID_DESTINO_ABATE) "
                                 "VALUES (:LOTE, :OC, :DATA, :SEQ, 1)"),
                  bind({{"LOTE", l.lot}, {"OC", l.oc}, {"DATA", QDateTime(kDay, QTime(0, 0))}, {"SEQ", l.seq}}));
    // id, lot, company, sequence
    const struct { int id, lot, company, seq; } records[] = {
        {1, 20, 1, 1}, {2, 10, 1, 2}, {3, 20, 1, 3}, {4, 10, 1, 4}, {5, 30, 2, 1}, {6, 30, 2, 2}};
    // Each NUMERO_BRINCO is the fixed prefix with the id appended, so id 3 ends in 3 and every
    // record's value is distinct; all records get age 1 and the day at midnight.
    for (const auto& r : records)
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, "
                                 "SEQUENCIA_ABATE, NUMERO_BRINCO, ID_IDADE) VALUES (:ID, :LOTE, :EMPRESA, :DATA, :SEQ, :BRINCO, 1)"),
                  bind({{"ID", r.id}, {"LOTE", r.lot}, {"EMPRESA", r.company}, {"DATA", QDateTime(kDay, QTime(0, 0))},
                        {"SEQ", r.seq}, {"BRINCO", QStringLiteral("10550000000000%1").arg(r.id)}}));
}

}  // namespace arven::server::testing
