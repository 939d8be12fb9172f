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
#include "detail_actions.h"
#include "thousand_animals_plant.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <initializer_list>

using namespace arven;

namespace {

const QDate kDay = bench::kThousandDay;
constexpr double kRoundTripMs = 0.3;

struct Session : bench::WindowSession {
    Session() : WindowSession(bench::fillThousandAnimals, kDay) {}
};

Session& session_() { return bench::sharedSession<Session>(); }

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
        bench::postBreed(*w, raca);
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

int main(int argc, char** argv) { return arven::bench::benchMain(argc, argv); }
