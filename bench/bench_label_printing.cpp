// The detail window's label button on 300 ticked carcasses, printed to a
// file port: the whole action (question, message window, every carcass's
// labels and marks, the reload) with a text layout and with a field-based
// layout. per_carcass_ms is the wall time of one carcass and
// statements_per_carcass the statements it costs; the plant prints one
// carcass label every 4.5 s, and pace_ratio says how many carcasses fit in
// that time.
//
//   bench_label_printing
#include "forms/message_window.h"
#include "platform/os/settings.h"
#include "platform/ui/testing.h"
#include "label_plant.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <QFile>
#include <chrono>
#include <string>

using namespace arven;

namespace {

const QDate kDay = bench::kLabelDay;
constexpr int kCarcasses = bench::kLabelCarcasses;
constexpr double kPlantPaceSeconds = 4.5;

using bench::AnswerYes;

struct Session : bench::WindowSession {
    Session() : WindowSession(bench::fillLabelPlant, kDay)
    {
        port = dir.filePath(QStringLiteral("zebra.prn"));
        settings = dir.filePath(QStringLiteral("arven.conf"));
        previousSettings = qgetenv("ARVEN_SETTINGS");
        qputenv("ARVEN_SETTINGS", settings.toLocal8Bit());
        os::writeSetting(QStringLiteral("port.LPT1"), port, settings);
        previousAnswers = ui::setDialogService(&answers);
    }
    ~Session()
    {
        ui::setDialogService(previousAnswers);
        if (previousSettings.isEmpty()) qunsetenv("ARVEN_SETTINGS");
        else qputenv("ARVEN_SETTINGS", previousSettings);
    }
    QString port, settings;
    QByteArray previousSettings;
    AnswerYes answers;
    ui::DialogService* previousAnswers = nullptr;
};

Session& session() { return bench::sharedSession<Session>(); }

void BM_PrintTickedCarcasses(benchmark::State& state)
{
    Session& s = session();
    Global_Library->DBXConnection.execSQL(
        QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET LAYOUT_ETIQUETA_CLASSIFICACAO = %1").arg(state.range(0)), data::Params{});
    auto w = s.openDetail();
    const bench::LabelButtonRun run = bench::pressLabelButton(state, *w);
    const double carcasses = double(state.iterations()) * kCarcasses;
    state.counters["per_carcass_ms"] = run.seconds / carcasses * 1e3;
    state.counters["statements_per_carcass"] = double(run.statements) / carcasses;
    state.counters["pace_ratio"] = kPlantPaceSeconds / (run.seconds / carcasses);
    QFile last(s.port);
    if (!run.failure.empty()) state.SkipWithError(run.failure.c_str());
    else if (s.answers.others != 0) state.SkipWithError("a dialog other than the question was shown");
    else if (!last.open(QIODevice::ReadOnly) || last.size() == 0) state.SkipWithError("no label written");
    w.reset();
}
BENCHMARK(BM_PrintTickedCarcasses)->ArgName("layout")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return arven::bench::benchMain(argc, argv); }
