// Posting one changed animal in a lot of 1,000 animals, traceability 2 (the
// DIA check on): the time per post, the statements per post, what those
// statements would cost in round trips alone against a server 0.3 ms away,
// and how often the post reads the animal list again (once, by the reload
// that brings the operator back to the animal).
#include "platform/server/insert_row.h"
#include "eartag/lot_detail_window.h"
#include "eartag/lot_list_window.h"
#include "platform/data/connection.h"
#include "platform/os/clock.h"
#include "platform/server/schema.h"
#include "platform/server/suite_extensions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/global_library.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <initializer_list>

using namespace arven;

namespace {

const QDate kDay(2024, 12, 13);
constexpr int kAnimals = 1000;
constexpr double kRoundTripMs = 0.3;

using bench::row;

void fill(data::Connection& c)
{
    const QDateTime day(kDay, QTime(0, 0));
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
    row(c, QStringLiteral("ARVEN_PEC.RACA"), {{"ID_RACA", 2}, {"DESCRICAO", QStringLiteral("ANGUS")}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 1}, {"DESCRICAO", QStringLiteral("NORMAL")}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.OCORRENCIA_QUALIDADE"), {{"ID_OCORRENCIA_QUALIDADE", 1}, {"CODIGO", QStringLiteral("HEM")}});
    for (const char* m : {"HEM", "B#D.I.A.", "S#D.I.A.", "I#D.I.A.", "R#D.I.A."}) {
        row(c, QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QString::fromLatin1(m)}, {"DESCRICAO", QString::fromLatin1(m)}});
        if (QString::fromLatin1(m).contains(QLatin1Char('#')))
            row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", 1}, {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(m)},
                {"DESCLASSIFICA", 1}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}});
    }
    row(c, QStringLiteral("ARVEN_PEC.ORDEM_COMPRA_GADO"), {{"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}});
    row(c, QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}});
    row(c, QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"QUANTIDADE", kAnimals}});
    row(c, QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"NUMERO_GTA", QStringLiteral("G1")},
        {"FAIXA2_M", kAnimals}});
    // Open (not closed) so that the destination and age may change.
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE"), {{"ID_LOTE_ABATE", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"DATA", day},
        {"SEQUENCIA", 1}, {"ID_DESTINO_ABATE", 1}});
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", 1}, {"ID_LOTE_ABATE", 1},
        {"ID_ITEM_RECEBIMENTO_GADO", 1}, {"RASTREADO", 1}});
    for (int i = 1; i <= kAnimals; ++i) {
        const QString dia = QStringLiteral("1055%1").arg(i, 11, 10, QLatin1Char('0'));
        row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", i}, {"ID_GTA", 1}, {"NUMERO_DIA", dia}, {"SEXO", QStringLiteral("M")},
            {"ID_RACA", 1}, {"IDADE_MESES", 20}});
        row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", i}, {"ID_LOTE_ABATE", 1},
            {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}, {"SEQUENCIA_ABATE", i}, {"ID_DIA", i}, {"NUMERO_BRINCO", dia},
            {"ID_TIPIFICACAO", 1}, {"SEXO", QStringLiteral("M")}, {"ID_IDADE", 1}, {"ID_RACA", 1}, {"ID_ESPECIE", 1},
            {"ULTIMO_PONTO_ATUALIZADO", QStringLiteral("FIN")}});
        row(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", 100000 + i}, {"ID_REGISTRO_ABATE", i},
            {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")}, {"PONTO_CONTROLE", QStringLiteral("FIN")}, {"BANDA", QStringLiteral("A")}});
    }
}

struct Session : bench::WindowSession {
    Session() : WindowSession(fill, kDay) {}
};

Session& session_()
{
    static Session s;
    return s;
}

// The breed of animal 500 goes back and forth: one post records the breed
// motive (R#D.I.A.), the next takes it away again.
void BM_PostChangedAnimal(benchmark::State& state)
{
    auto w = session_().openDetail();
    data::ClientDataSet& cds = *w->cds_Brincos;
    cds.locate(QStringLiteral("ID_REGISTRO_ABATE"), 500);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    qint64 posts = 0;
    int raca = 1;
    for (auto _ : state) {
        raca = raca == 1 ? 2 : 1;
        cds.edit();
        cds.fieldByName(QStringLiteral("ID_RACA")).setValue(raca);
        cds.post();
        ++posts;
    }
    const double statements = static_cast<double>(trace.count()) / static_cast<double>(posts);
    state.counters["animals"] = cds.recordCount();
    state.counters["statements_per_post"] = statements;
    state.counters["round_trips_ms_at_0.3ms"] = statements * kRoundTripMs;
    state.counters["list_reads_per_post"] =
        static_cast<double>(trace.countContaining(QStringLiteral("TOTAL_ABATIDO"))) / static_cast<double>(posts);
    if (cds.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger() != 500) state.SkipWithError("not back on the animal");
    w.reset();
    F_ManutencaoBrincosDetalhe = nullptr;
}

// For scale: reading the 1,000-animal list again, which every post does once.
void BM_ReopenAnimalList(benchmark::State& state)
{
    auto w = session_().openDetail();
    for (auto _ : state) w->RecarregaRegistros();
    w.reset();
    F_ManutencaoBrincosDetalhe = nullptr;
}

// For scale: the DIA and ear-tag choice lists, which every post reloads once.
void BM_ReloadChoiceLists(benchmark::State& state)
{
    auto w = session_().openDetail();
    for (auto _ : state) w->RefreshChoiceLists();
    w.reset();
    F_ManutencaoBrincosDetalhe = nullptr;
}

}  // namespace

BENCHMARK(BM_ReopenAnimalList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReloadChoiceLists)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PostChangedAnimal)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
