// The statements of three detail-window actions, recorded once through the
// real window on a SQLite plant and replayed on a fresh plant of each
// engine: the embedded SQLite file and a PostgreSQL server over its local
// socket. What the database costs an action, without the window around it.
//
// The actions are those of bench_stations: one post of a changed animal,
// a pen anomaly stored for 100 ticked animals (per animal), the labels of
// 300 ticked carcasses sent to the printer (per carcass). The replay runs
// each recorded statement in order through the connection (a query run and
// all its rows fetched, DML and blocks run as statements, the values bound
// as recorded) and takes the explicit transactions' begin, commit and
// rollback where the window took them.
//
// Figures: ms_per_action is the replay's wall time for one action,
// statements_per_action what it sends, old_round_trips_ms those statements
// at the old server's 0.3 ms a round trip (what the network alone cost
// the old system per action). refused_on_replay counts statements the
// engine refused (each named on stderr), rows_differing the statements
// that changed another number of rows than when recorded, failed_in_trace
// the statements that had already failed when recorded (skipped, named);
// rows_fetched_per_action and transactions_per_action say what else the
// replay did.
//
// Each replay starts from the state its recording started from (and
// rows_differing shows it did): the post is recorded three times (breed 2,
// then 1, then 2 again), the first replayed once untimed, then the other
// two in turn; before each replay of the pen anomaly its rows
// (and its DIAs' marks) are taken away, before each of the labels the
// selection rows the last one left (untimed). One untimed replay first
// warms the connection's statement cache, as the window's own use would.
//
//   bench_trace_replay [--benchmark_filter=...]
#include "detail_actions.h"
#include "label_plant.h"
#include "plant_engines.h"
#include "platform/data/query.h"
#include "statement_replay.h"
#include "thousand_animals_plant.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace arven;
using bench::Engine;

namespace {

constexpr double kRoundTripMs = 0.3;
constexpr int kMarked = 100;

bench::PlantEngines* plantEngines = nullptr;

enum class Action { Post, PenAnomaly, Labels };

const char* actionName(Action a)
{
    switch (a) {
    case Action::Post: return "Post";
    case Action::PenAnomaly: return "PenAnomaly";
    case Action::Labels: return "Labels";
    }
    return "";
}

// An action's plant: how it is filled and the day the window works on.
struct Plant {
    void (*fill)(data::Connection&);
    QDate day;
};

Plant plantOf(Action a)
{
    switch (a) {
    case Action::Post: return {bench::fillThousandAnimals, bench::kThousandDay};
    case Action::PenAnomaly: return {bench::fillThousandAnimalsWithPenReason, bench::kThousandDay};
    case Action::Labels: return {bench::fillLabelPlant, bench::kLabelDay};
    }
    return {};
}

// What was recorded of an action: the first replay (untimed), the replays
// taken in turn, and how many posts, animals or carcasses one replay does.
struct Recording {
    bench::RecordedAction first;
    std::vector<bench::RecordedAction> turns;
    double units = 1;
    std::string failure;  // the recording went wrong: nothing to replay
};

// Puts back what the action changed and its own statements read, so that
// every replay finds the plant as the recording did: the pen anomaly's rows
// of the animals and of their DIAs (the window's block adds a DIA's row and
// marks the DIA only once), and the selection rows the label button leaves
// in its session's temporary table.
void putBack(data::Connection& c, Action a)
{
    switch (a) {
    case Action::Post: break;
    case Action::PenAnomaly:
        c.execSQL(QStringLiteral("DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        c.execSQL(QStringLiteral("DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.DIA SET DESCLASSIFICADO = NULL, MOTIVO_DESCLASSIFICACAO = NULL WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        break;
    case Action::Labels: c.execSQL(QStringLiteral("DELETE ARVEN.CLAUSULA_IN")); break;
    }
}

// Records the action through the detail window on a new SQLite plant.
Recording record(Action a)
{
    const Plant plant = plantOf(a);
    bench::TransactionLog log;
    bench::WindowSession session(plantEngines->newPlant(Engine::Sqlite, QStringLiteral("recorded"), plant.fill), plant.day,
                                 [&log](std::unique_ptr<data::Driver> engine) -> std::unique_ptr<data::Driver> {
                                     return std::make_unique<bench::TransactionNotingDriver>(std::move(engine), log);
                                 });
    data::Connection& c = Global_Library->DBXConnection;
    Recording r;
    switch (a) {
    case Action::Post: {
        auto w = session.openDetail();
        w->cds_Brincos->locate(QStringLiteral("ID_REGISTRO_ABATE"), 500);
        const int breeds[] = {2, 1, 2};
        for (int k = 0; k < 3; ++k) {
            bench::ActionRecording recording(c, log);
            bench::postBreed(*w, breeds[k]);
            if (k == 0) r.first = recording.action();
            else r.turns.push_back(recording.action());
        }
        w.reset();
        break;
    }
    case Action::PenAnomaly: {
        bench::AnsweringYes answers;
        auto w = session.openDetail();
        for (int id = 2; id <= 2 * kMarked; id += 2) bench::tick(*w->cds_Brincos, id);
        w->cds_Brincos->locate(QStringLiteral("ID_REGISTRO_ABATE"), 2);
        {
            bench::ActionRecording recording(c, log);
            bench::storePenAnomaly(*w);
            r.first = recording.action();
        }
        r.turns = {r.first};
        r.units = kMarked;
        data::Query count(&c);
        count.setSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'"));
        count.open();
        if (count.fieldByName(QStringLiteral("N")).asInteger() != kMarked) r.failure = "not every ticked animal got the anomaly";
        w.reset();
        break;
    }
    case Action::Labels: {
        bench::FilePrinter printer;
        bench::AnsweringYes answers;
        bench::LabelButtonAnswers operatorAnswers;
        auto w = session.openDetail();
        bench::tickAll(*w->cds_Brincos);
        {
            bench::ActionRecording recording(c, log);
            w->b_Imprime->click();
            r.first = recording.action();
        }
        r.turns = {r.first};
        r.units = bench::kLabelCarcasses;
        QFile sent(printer.port);
        if (!operatorAnswers.failure.empty()) r.failure = operatorAnswers.failure;
        else if (answers.yes.others != 0) r.failure = "a dialog other than the question was shown";
        else if (!sent.open(QIODevice::ReadOnly) || sent.size() == 0) r.failure = "no label written";
        w.reset();
        break;
    }
    }
    for (const QString& f : bench::failedWhenRecorded(r.first))
        std::fprintf(stderr, "%s: failed when recorded: %s\n", actionName(a), qPrintable(f));
    return r;
}

// Each action is recorded once, on first use.
const Recording& recording(Action a)
{
    static std::map<Action, Recording> recorded;
    auto it = recorded.find(a);
    if (it == recorded.end()) it = recorded.emplace(a, record(a)).first;
    return it->second;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Replay(benchmark::State& state, Action a, Engine e)
{
    const Recording& r = recording(a);
    if (!r.failure.empty()) {
        state.SkipWithError(("recording: " + r.failure).c_str());
        return;
    }
    const Plant plant = plantOf(a);
    // The connection module's own session (login, role, company), on a fresh plant.
    bench::WindowSession session(plantEngines->newPlant(e, QStringLiteral("replay"), plant.fill), plant.day);
    data::Connection& c = Global_Library->DBXConnection;
    bench::ReplayTally first;
    putBack(c, a);
    bench::replay(c, r.first, first);
    bench::ReplayTally tally;
    double seconds = 0;
    size_t turn = 0;
    qint64 transactions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        putBack(c, a);
        const bench::RecordedAction& action = r.turns[turn++ % r.turns.size()];
        for (const bench::TransactionMark& m : action.transactions)
            if (m.step == bench::TransactionStep::Start) ++transactions;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bench::replay(c, action, tally);
        seconds += secondsSince(start);
    }
    const double actions = static_cast<double>(state.iterations()) * r.units;
    const double statements = static_cast<double>(tally.statements) / actions;
    state.counters["ms_per_action"] = seconds / actions * 1e3;
    state.counters["statements_per_action"] = statements;
    state.counters["old_round_trips_ms"] = statements * kRoundTripMs;
    state.counters["rows_fetched_per_action"] = static_cast<double>(tally.rowsFetched) / actions;
    state.counters["transactions_per_action"] = static_cast<double>(transactions) / actions;
    state.counters["refused_on_replay"] = static_cast<double>(tally.refused + first.refused);
    state.counters["rows_differing"] = static_cast<double>(tally.rowsDiffering);
    state.counters["failed_in_trace"] = static_cast<double>(bench::failedWhenRecorded(r.first).size());
    QStringList refusals = first.refusals;
    for (const QString& f : tally.refusals)
        if (!refusals.contains(f)) refusals << f;
    for (const QString& f : refusals)
        std::fprintf(stderr, "%s/%s: refused on replay: %s\n", actionName(a), bench::engineName(e), qPrintable(f));
    QStringList differing = first.differing;
    for (const QString& f : tally.differing)
        if (!differing.contains(f)) differing << f;
    for (const QString& f : differing)
        std::fprintf(stderr, "%s/%s: rows differ: %s\n", actionName(a), bench::engineName(e), qPrintable(f));
    if (!refusals.isEmpty()) state.SetLabel(std::to_string(refusals.size()) + " statement(s) refused, see stderr");
}

// A failure of the engine ends that benchmark with its message, not the
// program (which must still stop the cluster).
void add(Action a, Engine e, int iterations)
{
    const std::string name = std::string("BM_Replay") + actionName(a) + "/" + bench::engineName(e);
    benchmark::RegisterBenchmark(name.c_str(), [a, e](benchmark::State& state) {
        try {
            BM_Replay(state, a, e);
        } catch (const std::exception& ex) {
            state.SkipWithError(ex.what());
        }
    })->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::engineBenchMain(argc, argv, plantEngines, [](Engine e) {
        const std::pair<Action, int> actions[] = {{Action::Post, 20}, {Action::PenAnomaly, 3}, {Action::Labels, 3}};
        for (const auto& [a, iterations] : actions) add(a, e, iterations);
    });
}
