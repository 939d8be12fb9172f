// One pen anomaly stored for 500 ticked animals of a 1,000-animal lot (the
// multi-record insertion of the anomaly tab): the time per animal, the
// statements per animal, and what those statements would cost in round
// trips alone against a server 0.3 ms away. Between runs the anomalies are
// taken away again outside the timing, so every run stores all 500.
#include "eartag/lot_detail_window.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/statement_trace.h"
#include "platform/ui/dialogs.h"
#include "session/global_library.h"
#include "detail_actions.h"
#include "thousand_animals_plant.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

using namespace arven;

namespace {

constexpr int kMarked = 500;
constexpr double kRoundTripMs = 0.3;

struct Session : bench::WindowSession {
    Session() : WindowSession(bench::fillThousandAnimalsWithPenReason, bench::kThousandDay) {}
};

using bench::AnswerYes;

void BM_PenAnomalyForMarkedAnimals(benchmark::State& state)
{
    Session session;
    AnswerYes yes;
    ui::DialogService* before = ui::setDialogService(&yes);
    auto w = session.openDetail();
    data::ClientDataSet& animals = *w->cds_Brincos;
    // Every second animal ticked: 500 of the 1,000.
    for (int id = 2; id <= 2 * kMarked; id += 2) bench::tick(animals, id);
    data::Connection& c = Global_Library->DBXConnection;
    qint64 statements = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.execSQL(QStringLiteral("DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        animals.locate(QStringLiteral("ID_REGISTRO_ABATE"), 2);
        data::TraceRecorder trace(c);
        state.ResumeTiming();
        bench::storePenAnomaly(*w);
        state.PauseTiming();
        statements += trace.count();
        ++runs;
        data::Query count(&c);
        count.setSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        count.open();
        if (count.fieldByName(QStringLiteral("N")).asInteger() != kMarked)
            state.SkipWithError("not every ticked animal got the anomaly");
        state.ResumeTiming();
    }
    const double perAnimal = static_cast<double>(statements) / static_cast<double>(runs) / kMarked;
    state.counters["marked"] = kMarked;
    state.counters["time_per_animal_s"] = benchmark::Counter(static_cast<double>(runs) * kMarked,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["statements_per_animal"] = perAnimal;
    state.counters["round_trips_ms_per_animal_at_0.3ms"] = perAnimal * kRoundTripMs;
    w.reset();
    F_ManutencaoBrincosDetalhe = nullptr;
    ui::setDialogService(before);
}

}  // namespace

BENCHMARK(BM_PenAnomalyForMarkedAnimals)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
