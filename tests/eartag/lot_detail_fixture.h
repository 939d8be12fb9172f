#pragma once
// The lot list's small plant plus what the detail window reads: on today's
// date (13/12/2024, company 1) lot 40 (destination 2, which defines no
// traceability codes) with the DIAs DIA-A..DIA-D and three animals, and
// lot 50 (destination 1, codes NR and SB only) with two DIAs and no
// animals; settings, company parameters, catalogues, anomalies and an
// occurrence.
#include "eartag/lot_detail_window.h"
#include "lot_list_fixture.h"
#include "platform/data/statement_trace.h"

namespace arven::eartag_testing {

inline void fillDetailPlant(data::Connection& c)
{
    fillPlant(c);
    row(c, QStringLiteral("ARVEN.CONFIG_ARVEN"), {{"ID_CONFIG_ARVEN", 1}, {"VERSAO_RASTREABILIDADE", 2},
        {"TIPO_SEQUENCIA_ABATE", QStringLiteral("E")}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", 2}, {"SIGLA", QStringLiteral("MI")},
        {"DESCRICAO", QStringLiteral("Mercado Interno")}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_SIGLA_RASTREABILIDADE"), {{"ID_DESTINO_ABATE", 1},
        {"SIGLA", QStringLiteral("NR")}, {"IDENTIFICACAO", QStringLiteral("NR-EU")}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_SIGLA_RASTREABILIDADE"), {{"ID_DESTINO_ABATE", 1},
        {"SIGLA", QStringLiteral("SB")}, {"IDENTIFICACAO", QStringLiteral("SB-EU")}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("Classificação")},
        {"ATIVO", 1}, {"NOVO_LAYOUT", 1}});
    row(c, QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 1},
        {"QUANTIDADE_ETIQUETAS", 0}, {"UTILIZA_APONTAMENTO_OCORRENCIA", 1}, {"REBAIXAMENTO_PROCEDENCIA", 1},
        {"UTILIZA_DESCLASSIFICACAO_BANDA", 1}});
    row(c, QStringLiteral("ARVEN_PEC.PARAMETRO_ORDEM_COMPRA_GADO"), {{"CODIGO_EMPRESA", 1}, {"ACERTO_POR_IDADE_ANIMAL", 1}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 1}, {"DESCRICAO", QStringLiteral("NORMAL")}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 2}, {"DESCRICAO", QStringLiteral("CONDENADO")}, {"ATIVO", 0}});
    row(c, QStringLiteral("ARVEN_PEC.IDADE"), {{"ID_IDADE", 1}, {"DESCRICAO", QStringLiteral("ATÉ 24 MESES")}, {"CODIGO_IDADE", 1}});
    row(c, QStringLiteral("ARVEN_PEC.RACA"), {{"ID_RACA", 1}, {"DESCRICAO", QStringLiteral("NELORE")}});
    row(c, QStringLiteral("ARVEN_PEC.OCORRENCIA_QUALIDADE"), {{"ID_OCORRENCIA_QUALIDADE", 1}, {"CODIGO", QStringLiteral("HEM")}});

    lot(c, 40, 1, kToday, 2, 2, 2, true, false, 4);
    lot(c, 50, 1, kToday, 3, 3, 1, true, false, 2);
    const char* dias[] = {"DIA-A", "DIA-B", "DIA-C", "DIA-D"};
    for (int i = 0; i < 4; ++i)
        row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 401 + i}, {"ID_GTA", 40}, {"NUMERO_DIA", QString::fromLatin1(dias[i])}});
    row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 501}, {"ID_GTA", 50}, {"NUMERO_DIA", QStringLiteral("DIA-X")}});
    row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 502}, {"ID_GTA", 50}, {"NUMERO_DIA", QStringLiteral("DIA-Y")}});
    // 41 carries its DIA as ear tag; 42 is tagged with the code SB; 43 has a
    // DIA but no ear tag yet.
    struct Animal {
        int id, seq, dia;
        QVariant tag;
        const char* ponto;
    };
    const Animal animals[] = {{41, 1, 401, QStringLiteral("DIA-A"), "CUR"},
                              {42, 2, 402, QStringLiteral("SB"), "DIF"},
                              {43, 3, 403, QVariant(), nullptr}};
    for (const Animal& a : animals) {
        row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", a.id}, {"ID_LOTE_ABATE", 40},
            {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", at(kToday)}, {"SEQUENCIA_ABATE", a.seq}, {"ID_DIA", a.dia},
            {"NUMERO_BRINCO", a.tag}, {"SEXO", QStringLiteral("M")}, {"ID_IDADE", 1}, {"ID_RACA", 1},
            {"ID_TIPIFICACAO", 1}, {"ID_TIPIFICACAO_B", 2}, {"CRACHA", QStringLiteral("C%1").arg(a.id)},
            {"RESULTADO_CLASSIFICACAO", a.id == 42 ? QStringLiteral("NE") : QStringLiteral("EX")},
            {"ULTIMO_PONTO_ATUALIZADO", a.ponto ? QVariant(QString::fromLatin1(a.ponto)) : QVariant()}});
    }
    row(c, QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QStringLiteral("HEM")}, {"DESCRICAO", QStringLiteral("HEMATOMA")}});
    row(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", 1}, {"ID_REGISTRO_ABATE", 41},
        {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("EX")},
        {"PONTO_CONTROLE", QStringLiteral("CUR")}, {"BANDA", QStringLiteral("AB")}, {"MANUAL", 1}});
    row(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", 2}, {"ID_REGISTRO_ABATE", 42},
        {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")},
        {"PONTO_CONTROLE", QStringLiteral("DIF")}, {"BANDA", QStringLiteral("B")}, {"MANUAL", 1}});
    row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA"), {{"ID_REGISTRO_ABATE_OCORRENCIA", 1},
        {"ID_REGISTRO_ABATE", 42}, {"ID_OCORRENCIA_QUALIDADE", 1}, {"BANDA", QStringLiteral("A")}});
}

class LotDetailTest : public LotListTest {
protected:
    static void SetUpTestSuite() { createPlant(fillDetailPlant); }

    void TearDown() override
    {
        detail.reset();
        LotListTest::TearDown();
    }

    // A case's own set-up, written by the plant's owner: catalogues and
    // parameters are no login's to change.
    void exec(const QString& sql)
    {
        testing_backend::fillCopy(file_, [&sql](data::Connection& owner) { owner.execSQL(sql, data::Params{}); });
    }

    // Logs in, opens today's lot list (its unfinished-day warning answered)
    // and the detail window of `lotId`, shown without waiting as the lot
    // list would show it modally.
    TF_ManutencaoBrincosDetalhe& openDetail(int lotId, const QString& user = QStringLiteral("SUPERVISOR"),
                                            const QString& password = QStringLiteral("sup-pass-1"))
    {
        login(user, password);
        dialogs.expectAny();
        open();
        return showDetail(lotId);
    }

    // The detail window of `lotId` of the lot list already open, made as
    // the lot list makes it.
    TF_ManutencaoBrincosDetalhe& showDetail(int lotId)
    {
        EXPECT_TRUE(window->Main_CDS->locate(QStringLiteral("ID_LOTE_ABATE"), lotId));
        detail = std::make_unique<TF_ManutencaoBrincosDetalhe>(window->lotSelection());
        detail->initialize();
        detail->Show();
        return *detail;
    }

    // The shown column of a list, top to bottom.
    static QStringList listOf(data::ClientDataSet& cds, const char* field = "NUMERO_DIA")
    {
        QStringList out;
        for (int r = 0; r < cds.recordCount(); ++r)
            out << cds.displayTextAt(r, cds.fieldByName(QString::fromLatin1(field)).index());
        return out;
    }

    void moveTo(int animal)
    {
        ASSERT_TRUE(detail->cds_Brincos->locate(QStringLiteral("ID_REGISTRO_ABATE"), animal));
    }

    std::unique_ptr<TF_ManutencaoBrincosDetalhe> detail;
};

}  // namespace arven::eartag_testing
