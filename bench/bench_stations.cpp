// Several stations on one plant database, on the embedded SQLite file and on
// a PostgreSQL server over its local socket.
//
// The actions: one post of a changed animal, one pen anomaly stored for one
// animal, and the labels of one carcass sent to the printer, each done
// through the real detail window on a plant of each engine. ms_per_action is
// the wall time of one action, statements_per_action what the window sends
// (a block counts once, whatever its routines run inside it), and
// old_round_trips_ms those statements at the old server's 0.3 ms a round trip.
// bench_trace_replay replays the same actions' statements without the window.
//
// The post in a lot of 1,000 animals, traceability 2 (the DIA check on), also
// reports statements_per_post, round_trips_ms_at_0.3ms and how often the post
// reads the animal list again (list_reads_per_post: once, by the reload that
// brings the operator back to the animal); for scale, reading the list again
// (BM_ReopenAnimalList) and the DIA and ear-tag choice lists
// (BM_ReloadChoiceLists), which every post does once. The pen anomaly is
// stored for 100 ticked animals (BM_PenAnomalyPerAnimal) and for 500 of the
// 1,000 (BM_PenAnomalyForMarkedAnimals: time_per_animal_s,
// statements_per_animal, round_trips_ms_per_animal_at_0.3ms); between runs the
// anomalies are taken away again outside the timing.
//
// The load: N stations (threads, each with its own connection to the same
// plant) posting animals for ARVEN_BENCH_SECONDS (60 by default): posts_per_s
// over all stations, the slowest post, the posts the engine refused, and the
// posts of the station that got the fewest (a station kept waiting shows
// there). A post here is what one costs the server: the animal's UPDATE in
// its own transaction, the two classification routines, and its row read
// back; the stations post different animals of the same lot.
//
// PostgreSQL runs on a private cluster in a temporary folder
// (scripts/postgres.sh), stopped at the end; without the server binaries
// only the SQLite half runs.
//
//   bench_stations [--benchmark_filter=...]
#include "detail_actions.h"
#include "label_plant.h"
#include "plant_engines.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/data/statement_trace.h"
#include "platform/server/suite_session.h"
#include "session/session_setup.h"
#include "thousand_animals_plant.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace arven;

namespace {

constexpr double kRoundTripMs = 0.3;
constexpr int kPosts = 20;

using bench::Engine;
using bench::engineName;

bench::PlantEngines* plantEngines = nullptr;

QString newPlant(Engine e, const QString& kind, void (*fill)(data::Connection&))
{
    return plantEngines->newPlant(e, kind, fill);
}

void reportAction(benchmark::State& state, double seconds, qint64 statements, double actions)
{
    const double perAction = static_cast<double>(statements) / actions;
    state.counters["ms_per_action"] = seconds / actions * 1e3;
    state.counters["statements_per_action"] = perAction;
    state.counters["old_round_trips_ms"] = perAction * kRoundTripMs;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One post of a changed animal in the 1,000-animal lot: the breed of animal
// 500 goes back and forth, so every post records or takes away a DIA motive.
void BM_PostChangedAnimal(benchmark::State& state, Engine e)
{
    bench::WindowSession session(newPlant(e, QStringLiteral("posting"), bench::fillThousandAnimals), bench::kThousandDay);
    auto w = session.openDetail();
    data::ClientDataSet& cds = *w->cds_Brincos;
    cds.locate(QStringLiteral("ID_REGISTRO_ABATE"), 500);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    int raca = 1;
    double seconds = 0;
    for (auto _ : state) {
        raca = raca == 1 ? 2 : 1;
        const auto start = std::chrono::steady_clock::now();
        bench::postBreed(*w, raca);
        seconds += secondsSince(start);
    }
    const double posts = static_cast<double>(state.iterations());
    reportAction(state, seconds, trace.count(), posts);
    const double statements = static_cast<double>(trace.count()) / posts;
    state.counters["animals"] = cds.recordCount();
    state.counters["statements_per_post"] = statements;
    state.counters["round_trips_ms_at_0.3ms"] = statements * kRoundTripMs;
    state.counters["list_reads_per_post"] = static_cast<double>(trace.countContaining(QStringLiteral("TOTAL_ABATIDO"))) / posts;
    if (cds.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger() != 500) state.SkipWithError("not back on the animal");
    w.reset();
}

// For scale: reading the 1,000-animal list again, which every post does once.
void BM_ReopenAnimalList(benchmark::State& state, Engine e)
{
    bench::WindowSession session(newPlant(e, QStringLiteral("posting"), bench::fillThousandAnimals), bench::kThousandDay);
    auto w = session.openDetail();
    for (auto _ : state) w->RecarregaRegistros();
    w.reset();
}

// For scale: the DIA and ear-tag choice lists, which every post reloads once.
void BM_ReloadChoiceLists(benchmark::State& state, Engine e)
{
    bench::WindowSession session(newPlant(e, QStringLiteral("posting"), bench::fillThousandAnimals), bench::kThousandDay);
    auto w = session.openDetail();
    for (auto _ : state) w->RefreshChoiceLists();
    w.reset();
}

// One pen anomaly stored for `marked` ticked animals (every second one; the
// anomaly tab's multi-record insertion), per animal.
void penAnomaly(benchmark::State& state, Engine e, int marked)
{
    bench::WindowSession session(newPlant(e, QStringLiteral("anomaly"), bench::fillThousandAnimalsWithPenReason), bench::kThousandDay);
    bench::AnsweringYes answers;
    auto w = session.openDetail();
    data::ClientDataSet& animals = *w->cds_Brincos;
    for (int id = 2; id <= 2 * marked; id += 2) bench::tick(animals, id);
    data::Connection& c = Global_Library->DBXConnection;
    double seconds = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.execSQL(QStringLiteral("DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        animals.locate(QStringLiteral("ID_REGISTRO_ABATE"), 2);
        data::TraceRecorder trace(c);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bench::storePenAnomaly(*w);
        seconds += secondsSince(start);
        state.PauseTiming();
        statements += trace.count();
        data::Query count(&c);
        count.setSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        count.open();
        if (count.fieldByName(QStringLiteral("N")).asInteger() != marked) state.SkipWithError("not every ticked animal got the anomaly");
        state.ResumeTiming();
    }
    const double stored = static_cast<double>(state.iterations()) * marked;
    reportAction(state, seconds, statements, stored);
    const double perAnimal = static_cast<double>(statements) / stored;
    state.counters["marked"] = marked;
    state.counters["time_per_animal_s"] = benchmark::Counter(stored, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["statements_per_animal"] = perAnimal;
    state.counters["round_trips_ms_per_animal_at_0.3ms"] = perAnimal * kRoundTripMs;
    w.reset();
}

void BM_PenAnomalyPerAnimal(benchmark::State& state, Engine e) { penAnomaly(state, e, 100); }
void BM_PenAnomalyForMarkedAnimals(benchmark::State& state, Engine e) { penAnomaly(state, e, 500); }

// The label button on the ticked carcasses of the label plant (ZPL layout, a file port), per carcass.
void BM_LabelsPerCarcass(benchmark::State& state, Engine e)
{
    bench::WindowSession session(newPlant(e, QStringLiteral("labels"), bench::fillLabelPlant), bench::kLabelDay);
    bench::FilePrinter printer;
    bench::AnsweringYes answers;
    auto w = session.openDetail();
    const bench::LabelButtonRun run = bench::pressLabelButton(state, *w);
    reportAction(state, run.seconds, run.statements, static_cast<double>(state.iterations()) * bench::kLabelCarcasses);
    QFile sent(printer.port);
    if (!run.failure.empty()) state.SkipWithError(run.failure.c_str());
    else if (answers.yes.others != 0) state.SkipWithError("a dialog other than the question was shown");
    else if (!sent.open(QIODevice::ReadOnly) || sent.size() == 0) state.SkipWithError("no label written");
    w.reset();
}

// --- The load run -----------------------------------------------------------

int loadSeconds()
{
    const int s = qEnvironmentVariableIntValue("ARVEN_BENCH_SECONDS");
    return s > 0 ? s : 60;
}

// One station's own connection, and what a post costs the server.
class Station {
public:
    explicit Station(const QString& database)
        : connection_(server::openSuiteConnection({database, QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {}},
                                                  [](data::Connection& c) { setUpSession(c, bench::kRole); },
                                                  {[] { return QDateTime(bench::kThousandDay, QTime(8, 0)); }, {}})),
          c_(*connection_)
    {
    }

    // Posts breed `raca` for animal `id`; raises what the engine raises,
    // with nothing left open.
    void post(double id, int raca)
    {
        try {
            c_.startTransaction();
            c_.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_RACA = :ID_RACA WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"),
                       data::paramsOf({{"ID_RACA", raca}, {"ID_REGISTRO_ABATE", id}}));
            c_.commit();
        } catch (const Exception&) {
            if (c_.inTransaction()) c_.rollback();
            throw;
        }
        c_.execSQL(QStringLiteral("Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_cronologia(:id_registro_abate); \nEnd;"),
                   data::paramsOf({{"id_registro_abate", id}}));
        c_.execSQL(QStringLiteral("Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_PH(:id_registro_abate); \nEnd;"),
                   data::paramsOf({{"id_registro_abate", id}}));
        data::Query back(&c_);
        back.setSQL(QStringLiteral("SELECT * FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID"));
        back.paramByName(QStringLiteral("ID")).setAsFloat(id);
        back.open();
        if (back.fieldByName(QStringLiteral("ID_RACA")).asInteger() != raca)
            throw EDatabaseError(QStringLiteral("the posted breed did not read back"));
    }

private:
    std::unique_ptr<data::Connection> connection_;
    data::Connection& c_;
};

// The load plant of each engine, made once: every N posts on the same plant.
// Each animal is posted once first, untimed: the first classification of an
// animal writes its destinations, later ones find them in place, and every
// run must start from the same state.
QString loadPlant(Engine e)
{
    static QString plants[2];
    QString& p = plants[e == Engine::Sqlite ? 0 : 1];
    if (p.isEmpty()) {
        p = newPlant(e, QStringLiteral("stations"), bench::fillThousandAnimals);
        Station first(p);
        for (int id = 1; id <= bench::kThousandAnimals; ++id) first.post(id, 2);
    }
    return p;
}

struct StationResult {
    qint64 posts = 0;
    qint64 refused = 0;
    double slowest = 0;  // seconds
    std::string firstError;
};

// One station posting its own animals (station k of n takes animals k+1,
// k+1+n, ...), breed 1 and 2 in turn, until `until`.
void runStation(const QString& database, int k, int n, std::chrono::steady_clock::time_point until, StationResult& r)
{
    try {
        Station station(database);
        int animal = k + 1;
        int raca = 2;
        while (std::chrono::steady_clock::now() < until) {
            raca = raca == 1 ? 2 : 1;
            const auto start = std::chrono::steady_clock::now();
            try {
                station.post(animal, raca);
                ++r.posts;
                r.slowest = std::max(r.slowest, secondsSince(start));
            } catch (const Exception& ex) {
                ++r.refused;
                if (r.firstError.empty()) r.firstError = ex.message().toStdString();
            }
            animal += n;
            if (animal > bench::kThousandAnimals) animal = k + 1;
        }
    } catch (const Exception& ex) {
        if (r.firstError.empty()) r.firstError = ex.message().toStdString();
    }
}

void BM_Stations(benchmark::State& state, Engine e)
{
    const int n = static_cast<int>(state.range(0));
    const QString database = loadPlant(e);
    const int seconds = loadSeconds();
    std::vector<StationResult> results(static_cast<size_t>(n));
    for (auto _ : state) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<std::thread> stations;
        for (int k = 0; k < n; ++k)
            stations.emplace_back(runStation, database, k, n, until, std::ref(results[static_cast<size_t>(k)]));
        for (std::thread& t : stations) t.join();
    }
    qint64 posts = 0, refused = 0, fewest = results.front().posts;
    double slowest = 0;
    std::string firstError;
    for (const StationResult& r : results) {
        posts += r.posts;
        fewest = std::min(fewest, r.posts);
        refused += r.refused;
        slowest = std::max(slowest, r.slowest);
        if (firstError.empty()) firstError = r.firstError;
    }
    state.counters["stations"] = n;
    state.counters["posts_per_s"] = static_cast<double>(posts) / seconds;
    state.counters["slowest_post_ms"] = slowest * 1e3;
    state.counters["refused_posts"] = static_cast<double>(refused);
    // A station the engine keeps waiting shows here, beside the total.
    state.counters["fewest_posts_of_a_station"] = static_cast<double>(fewest);
    if (!firstError.empty()) std::fprintf(stderr, "%s, %d stations: %s\n", engineName(e), n, firstError.c_str());
    if (posts == 0) state.SkipWithError("no post went through");
}

using Measure = void (*)(benchmark::State&, Engine);

// A failure of the engine ends that benchmark with its message, not the
// program (which must still stop the cluster).
benchmark::internal::Benchmark* add(const std::string& name, Measure measure, Engine e)
{
    return benchmark::RegisterBenchmark(name.c_str(), [measure, e](benchmark::State& state) {
        try {
            measure(state, e);
        } catch (const std::exception& ex) {
            state.SkipWithError(ex.what());
        }
    });
}

void registerEngine(Engine e)
{
    const std::string suffix = std::string("/") + engineName(e);
    add("BM_ReopenAnimalList" + suffix, BM_ReopenAnimalList, e)->Unit(benchmark::kMillisecond)->Iterations(10);
    add("BM_ReloadChoiceLists" + suffix, BM_ReloadChoiceLists, e)->Unit(benchmark::kMillisecond)->Iterations(10);
    add("BM_PostChangedAnimal" + suffix, BM_PostChangedAnimal, e)->Unit(benchmark::kMillisecond)->Iterations(kPosts);
    add("BM_PenAnomalyPerAnimal" + suffix, BM_PenAnomalyPerAnimal, e)->Unit(benchmark::kMillisecond)->Iterations(1);
    add("BM_PenAnomalyForMarkedAnimals" + suffix, BM_PenAnomalyForMarkedAnimals, e)
        ->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
    add("BM_LabelsPerCarcass" + suffix, BM_LabelsPerCarcass, e)->Unit(benchmark::kMillisecond)->Iterations(1);
}

void registerStations(Engine e)
{
    add(std::string("BM_Stations/") + engineName(e), BM_Stations, e)
        ->ArgName("n")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::engineBenchMain(argc, argv, plantEngines, [](Engine e) {
        registerEngine(e);
        registerStations(e);
    });
}
