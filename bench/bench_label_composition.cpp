// Composing 1,000 labels of the demo plant's text layout from one statement
// and writing each to a file port (opened, written and closed per label, as
// a printer port is). per_label_us is the wall time of one label; the plant
// prints one carcass label every 4.5 s, and pace_ratio says how many labels
// fit in that time.
//
//   bench_label_composition
#include "labels/zpl_layout.h"
#include "library/session_bootstrap.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/server/demo_plant.h"
#include "tests/support/test_logins.h"
#include "platform/ui/application.h"
#include "session/global_library.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>

using namespace arven;

namespace {

constexpr int kLabels = 1000;
constexpr double kPlantPaceSeconds = 4.5;

// The demo layout's columns, one label per slaughter record.
const char* const kStatement =
    "SELECT R.SEQUENCIA_ABATE SEQUENCIA, R.NUMERO_BRINCO BRINCO, R.CRACHA, TO_CHAR(R.DATA_ABATE, 'DD/MM/YYYY') DATA, "
    "D.DESCRICAO DESTINO, E.RAZAO_SOCIAL EMPRESA, 'A' BANDA, 1 ORIGEM, 'TRASEIRO' PECA, "
    "'43004100520043004100C7004100200042004F00560049004E00410020005B728980' PRODUTO "
    "FROM ARVEN_PEC.REGISTRO_ABATE R JOIN ARVEN_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
    "LEFT JOIN ARVEN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = R.PROCEDENCIA_FINAL "
    "WHERE R.ID_REGISTRO_ABATE <= :ATE ORDER BY R.ID_REGISTRO_ABATE";

void BM_ComposeAndWrite1000Labels(benchmark::State& state)
{
    ui::ensureApplication();
    QTemporaryDir dir;
    server::DemoOptions o;
    o.today = QDate(2024, 12, 13);
    o.hashCost = server::HashCost::Minimal;
    for (const testing_backend::TestLogin& l : testing_backend::kTestLogins)  // a server's logins are shared roles
        o.passwords[QString::fromLatin1(l.username)] = QString::fromLatin1(l.password);
    o.scale = 3;  // well over 1,000 slaughter records
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    const server::DemoPlant plant = server::createDemoDatabase(file, o);
    Global_Library = new TGlobal_Library;
    library::openConnectionModule(*Global_Library,
                                  {file, plant.logins.front().username, plant.logins.front().password, QStringLiteral("1")},
                                  plant.rolePassword, {});
    data::Connection& c = Global_Library->DBXConnection;

    qint64 rows = 0;
    {
        data::Query count(&c);
        count.setSQL(QStringLiteral("SELECT COUNT(*) FROM (") + QString::fromLatin1(kStatement) + QStringLiteral(")"));
        count.paramByName(QStringLiteral("ATE")).setAsFloat(kLabels);
        count.open();
        rows = count.field(0).asInteger();
    }
    if (rows != kLabels) {
        static std::string why;
        why = "the statement yields " + std::to_string(rows) + " labels, not 1,000";
        state.SkipWithError(why.c_str());
        delete Global_Library;
        Global_Library = nullptr;
        return;
    }
    TParametrosEtiquetaList params;
    params.Add({QStringLiteral("ATE"), double(kLabels), data::FieldType::Float});
    const QString port = dir.filePath(QStringLiteral("zebra.prn"));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ImprimirEtiquetaZPL(params, port, QString::fromLatin1(kStatement), nullptr, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Wall time: the port's open, write and close are part of a label's cost.
    const double perLabel = seconds / (double(state.iterations()) * kLabels);
    state.counters["per_label_us"] = perLabel * 1e6;
    state.counters["pace_ratio"] = kPlantPaceSeconds / perLabel;
    QFile last(port);
    if (!last.open(QIODevice::ReadOnly) || !last.readAll().endsWith("^XZ\n\r\n")) state.SkipWithError("no label written");
    delete Global_Library;
    Global_Library = nullptr;
}
BENCHMARK(BM_ComposeAndWrite1000Labels)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
