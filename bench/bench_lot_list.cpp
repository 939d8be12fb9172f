// The lot list on a demo plant: the time from a search (B_LocalizaClick) to
// a filled grid, and the statements the window sends per search. Scale 1
// lists 9 lots a day for company 1, scale 25 lists 225 (300 for the plant,
// about 10,000 animals a day); the statements per search must be the same
// on both, only the list query's own work may grow.
#include "eartag/lot_list_window.h"
#include "library/session_bootstrap.h"
#include "platform/data/connection.h"
#include "platform/os/clock.h"
#include "platform/server/demo_plant.h"
#include "tests/support/test_logins.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/global_library.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <map>

using namespace arven;

namespace {

const QDate kToday(2024, 12, 13);

// Answers every dialog (the unfinished-slaughter warning of today) with OK.
class AnswerOk : public ui::DialogService {
public:
    int show(const ui::DialogRequest&) override { return ui::mrOk; }
};

struct Plant {
    QString path;
    server::DemoPlant plant;
};

const Plant& plant(int scale)
{
    static QTemporaryDir dir;
    static std::map<int, Plant> made;
    if (auto it = made.find(scale); it != made.end()) return it->second;
    Plant p;
    p.path = dir.filePath(QStringLiteral("demo_%1.db").arg(scale));
    server::DemoOptions o;
    o.scale = scale;
    o.today = kToday;
    o.hashCost = server::HashCost::Minimal;
    for (const testing_backend::TestLogin& l : testing_backend::kTestLogins)  // a server's logins are shared roles
        o.passwords[QString::fromLatin1(l.username)] = QString::fromLatin1(l.password);
    p.plant = server::createDemoDatabase(p.path, o);
    return made.emplace(scale, p).first->second;
}

void BM_LotListSearch(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const Plant& p = plant(scale);
    ui::ensureApplication();
    AnswerOk answers;
    ui::DialogService* previousDialogs = ui::setDialogService(&answers);
    os::FixedClock clock(QDateTime(kToday.addDays(-1), QTime(8, 0)));  // the finished day
    const os::Clock* previousClock = os::setLocalClock(&clock);

    Global_Library = new TGlobal_Library;
    library::openConnectionModule(*Global_Library,
                                  {p.path, p.plant.logins[0].username, p.plant.logins[0].password,
                                   QString::number(p.plant.defaultCompany)},
                                  p.plant.rolePassword, {});
    data::Connection& c = Global_Library->DBXConnection;
    {
        auto window = std::make_unique<TF_ManutencaoBrincos>();
        F_ManutencaoBrincos = window.get();
        window->initialize();
        window->Show();
        ui::ProcessMessages();

        data::TraceRecorder trace(c);
        std::size_t rows = 0;
        for (auto _ : state) {
            window->B_LocalizaClick();
            ui::ProcessMessages();  // the grid repaints its rows
            rows = window->cds_brincosDBTableView1->model()->rowCount();
            benchmark::DoNotOptimize(rows);
        }
        state.counters["lots"] = static_cast<double>(rows);
        state.counters["statements_per_search"] =
            static_cast<double>(trace.count()) / static_cast<double>(state.iterations());
        window.reset();
        F_ManutencaoBrincos = nullptr;
    }
    delete Global_Library;
    Global_Library = nullptr;
    os::setLocalClock(previousClock);
    ui::setDialogService(previousDialogs);
}

}  // namespace

BENCHMARK(BM_LotListSearch)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
