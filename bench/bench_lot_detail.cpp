// The lot detail window on a lot of 1,000 animals: the time to open it
// (the whole show sequence) and the time and statements of moving from one
// animal to the next across the whole lot. A move must cost the same few
// statements (the anomaly and occurrence tabs), never a reload of the list.
// And the time of one post that counts (a destination changed: its rules'
// writes, the row, the classification, the reload), which is one action: on
// the file, one commit where each block used to commit on its own.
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
#include "detail_actions.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <initializer_list>

using namespace arven;

namespace {

const QDate kDay(2024, 12, 13);
constexpr int kAnimals = 1000;

using bench::row;

void fill(data::Connection& c)
{
    const QDateTime day(kDay, QTime(0, 0));
    bench::writeOneLotDay(c, kDay, kAnimals, true);
    // Two active destinations for the posts to go back and forth between.
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.TIPIFICACAO_GADO SET ATIVO = 1 WHERE ID_TIPIFICACAO_GADO = 1"), data::Params{});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 2}, {"DESCRICAO", QStringLiteral("OUTRO")}, {"ATIVO", 1}});
    for (int i = 1; i <= kAnimals; ++i) {
        const QString dia = QStringLiteral("1055%1").arg(i, 11, 10, QLatin1Char('0'));
        row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", i}, {"ID_GTA", 1}, {"NUMERO_DIA", dia}});
        row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", i}, {"ID_LOTE_ABATE", 1},
            {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}, {"SEQUENCIA_ABATE", i}, {"ID_DIA", i}, {"NUMERO_BRINCO", dia},
            {"ID_TIPIFICACAO", 1}, {"SEXO", QStringLiteral("M")}, {"ULTIMO_PONTO_ATUALIZADO", QStringLiteral("FIN")}});
        row(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", i}, {"ID_REGISTRO_ABATE", i},
            {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")}, {"PONTO_CONTROLE", QStringLiteral("FIN")}, {"BANDA", QStringLiteral("A")}});
        row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA"), {{"ID_REGISTRO_ABATE_OCORRENCIA", i},
            {"ID_REGISTRO_ABATE", i}, {"ID_OCORRENCIA_QUALIDADE", 1}, {"BANDA", QStringLiteral("A")}});
    }
}

struct Session : bench::WindowSession {
    Session() : WindowSession(fill, kDay) {}
};

Session& session() { return bench::sharedSession<Session>(); }

void BM_OpenLotDetail(benchmark::State& state)
{
    Session& s = session();
    data::TraceRecorder trace(Global_Library->DBXConnection);
    int rows = 0;
    for (auto _ : state) {
        auto w = s.openDetail();
        rows = w->cds_Brincos->recordCount();
        w.reset();
    }
    state.counters["animals"] = rows;
    state.counters["statements_per_open"] = static_cast<double>(trace.count()) / static_cast<double>(state.iterations());
}

void BM_MoveAcrossAnimals(benchmark::State& state)
{
    Session& s = session();
    auto w = s.openDetail();
    data::ClientDataSet& cds = *w->cds_Brincos;
    // Every change of the current animal, also first() and the step past the end.
    qint64 scrolls = 0;
    auto handler = cds.afterScroll;
    cds.afterScroll = [&scrolls, handler](data::ClientDataSet& d) {
        ++scrolls;
        handler(d);
    };
    data::TraceRecorder trace(Global_Library->DBXConnection);
    qint64 moves = 0;
    for (auto _ : state) {
        cds.first();
        while (true) {
            cds.next();
            if (cds.eof()) break;
            ++moves;
        }
    }
    const int listReloads = trace.countContaining(QStringLiteral("TOTAL_ABATIDO"));
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["statements_per_move"] = static_cast<double>(trace.count()) / static_cast<double>(scrolls);
    state.counters["list_reloads"] = listReloads;
    state.counters["time_per_move"] = benchmark::Counter(static_cast<double>(moves),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    w.reset();
}

void BM_PostDestination(benchmark::State& state)
{
    Session& s = session();
    // A destination changes only on an open lot: open while this runs.
    data::Connection& c = Global_Library->DBXConnection;
    const QString lot = QStringLiteral("UPDATE ARVEN_PEC.LOTE_ABATE SET DATA_ENCERRAMENTO = %1, USUARIO_ENCERRAMENTO = %2");
    c.execSQL(lot.arg(QStringLiteral("NULL"), QStringLiteral("NULL")), data::Params{});
    auto w = s.openDetail();
    w->cds_Brincos->locate(QStringLiteral("ID_REGISTRO_ABATE"), 500);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    int tipificacao = 1;
    for (auto _ : state) {
        tipificacao = tipificacao == 1 ? 2 : 1;
        bench::postDestination(*w, tipificacao);
    }
    if (w->cds_Brincos->fieldByName(QStringLiteral("ID_TIPIFICACAO")).asInteger() != tipificacao)
        state.SkipWithError("the destination was not stored");
    state.counters["statements_per_post"] = static_cast<double>(trace.count()) / static_cast<double>(state.iterations());
    w.reset();
    c.execSQL(lot.arg(QStringLiteral("DATA"), QStringLiteral("'S'")), data::Params{});
}

}  // namespace

BENCHMARK(BM_OpenLotDetail)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MoveAcrossAnimals)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PostDestination)->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv) { return arven::bench::benchMain(argc, argv); }
