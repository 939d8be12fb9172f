// What the server's row-level security costs the windows on PostgreSQL: a
// post of a changed animal (its breed) in the detail window and a search of
// the lot list, on the plant of 1,000 animals, with the policies of a
// plant's rights on beside off. The supervisor works as its own login role
// (a member of arven_user), so the policies and the rights' triggers apply.
//
// Each iteration takes both actions twice, once with the policies on and
// once off (ALTER TABLE ... ENABLE / DISABLE ROW LEVEL SECURITY by the
// cluster's owner between them, untimed), in alternating order, so that the
// machine's drift falls on both alike. The triggers of the restrictions stay
// on in both runs: they are not policies.
//
// Figures: post_ms_on / post_ms_off and list_ms_on / list_ms_off, the mean
// wall time of one action; post_ratio and list_ratio, on over off (the goal:
// under 1.10).
//
//   bench_row_security [--benchmark_filter=...]
#include "detail_actions.h"
#include "plant_engines.h"
#include "platform/data/errors.h"
#include "platform/server/schema.h"
#include "tests/support/pg_cluster.h"
#include "thousand_animals_plant.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QUrl>
#include <chrono>
#include <cstdio>

using namespace arven;
using bench::Engine;

namespace {

bench::PlantEngines* plantEngines = nullptr;

const char* const kPolicyTables[] = {"REGISTRO_ABATE", "LOTE_ABATE", "HISTORICO_ANOMALIA", "REGISTRO_ABATE_OCORRENCIA",
                                     "HISTORICO_SEQ_REGISTRO_ABATE", "CARCACA_PESAGEM"};

void setPolicies(const QString& address, bool on)
{
    QString sql;
    for (const char* t : kPolicyTables)
        sql += QStringLiteral("ALTER TABLE \"ARVEN_PEC\".\"%1\" %2 ROW LEVEL SECURITY;").arg(QLatin1String(t), on ? QLatin1String("ENABLE") : QLatin1String("DISABLE"));
    testing_pg::execOn(address, sql);
}

// The plant's rights, and its supervisor a login role of the module's
// users (made here when the plant's creation has not made it).
void giveRights(const QString& address)
{
    testing_pg::execOn(address, server::postgresRightsScript());
    testing_pg::execOn(address, QStringLiteral(
        "DO $$ BEGIN CREATE ROLE \"SUPERVISOR\" LOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;"
        "GRANT arven_user TO \"SUPERVISOR\";"));
}

// True when the station's session is a login of the module's users, not the
// plant's owner: the permissions are the owner's to change.
bool isTheLogin(data::Connection& c)
{
    try {
        c.execSQL(QStringLiteral("DELETE ARVEN.LOGIN_COMPANY WHERE 1 = 0"));
        return false;
    } catch (const EDatabaseError&) {
        return true;
    }
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_RowSecurity(benchmark::State& state)
{
    const QString address = plantEngines->newPlant(Engine::Postgres, QStringLiteral("rowsecurity"), bench::fillThousandAnimals);
    giveRights(address);
    auto session = std::make_unique<bench::WindowSession>(address, bench::kThousandDay);
    if (!isTheLogin(Global_Library->DBXConnection)) {
        // A station that still reaches the server as the address's own user
        // (the cluster's owner): the address names the supervisor instead,
        // and the login and role checks of that station read the hashes it
        // keeps in the plant (granted on this copy only).
        session.reset();
        testing_pg::execOn(address, QStringLiteral("GRANT SELECT (\"PASSWORD_HASH\") ON \"ARVEN\".\"LOGIN_ACCOUNT\" TO \"SUPERVISOR\";"
                                                   "GRANT SELECT ON \"ARVEN\".\"ROLE_PASSWORD\" TO \"SUPERVISOR\""));
        QUrl url(address);
        url.setUserName(QStringLiteral("SUPERVISOR"));
        session = std::make_unique<bench::WindowSession>(url.toString(), bench::kThousandDay);
    }
    if (!isTheLogin(Global_Library->DBXConnection)) {
        state.SkipWithError("the session is not the supervisor's login: nothing would be measured");
        return;
    }

    auto w = session->openDetail();
    w->cds_Brincos->locate(QStringLiteral("ID_REGISTRO_ABATE"), 500);
    double post[2] = {0, 0}, list[2] = {0, 0};
    int breed = 1;
    const auto run = [&](bool on) {
        setPolicies(address, on);
        breed = breed == 1 ? 2 : 1;
        auto start = std::chrono::steady_clock::now();
        bench::postBreed(*w, breed);
        post[on ? 1 : 0] += msSince(start);
        start = std::chrono::steady_clock::now();
        session->list->B_LocalizaClick();
        ui::ProcessMessages();
        list[on ? 1 : 0] += msSince(start);
    };
    // One untimed round: the statement caches warm, both plans made.
    run(true);
    run(false);
    post[0] = post[1] = list[0] = list[1] = 0;
    bool onFirst = true;
    for (auto _ : state) {
        run(onFirst);
        run(!onFirst);
        onFirst = !onFirst;
    }
    setPolicies(address, true);
    if (w->cds_Brincos->fieldByName(QStringLiteral("ID_RACA")).asInteger() != breed) state.SkipWithError("the breed was not stored");
    const double n = static_cast<double>(state.iterations());
    state.counters["post_ms_on"] = post[1] / n;
    state.counters["post_ms_off"] = post[0] / n;
    state.counters["post_ratio"] = post[1] / post[0];
    state.counters["list_ms_on"] = list[1] / n;
    state.counters["list_ms_off"] = list[0] / n;
    state.counters["list_ratio"] = list[1] / list[0];
    w.reset();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::engineBenchMain(argc, argv, plantEngines, [](Engine e) {
        if (e != Engine::Postgres) return;
        benchmark::RegisterBenchmark("BM_RowSecurity/postgres", [](benchmark::State& state) {
            try {
                BM_RowSecurity(state);
            } catch (const std::exception& ex) {
                state.SkipWithError(ex.what());
            }
        })->Unit(benchmark::kMillisecond)->Iterations(30);
    });
}
