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
    data::ClientDataSet& cds = *w->cds_Brincos;
    static std::string hookFailure;
    ui::testing::ModalHooks hooks([](const QString& m) { hookFailure = m.toStdString(); });
    hooks.on<TF_Mensagem7>([](TF_Mensagem7& m) {
        m.ComboBox1->setCurrentIndex(m.ComboBox1->findText(QStringLiteral("LPT1")));
        m.SpeedButton1->Click();
    });
    data::TraceRecorder trace(Global_Library->DBXConnection);
    double seconds = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (cds.first(); !cds.eof(); cds.next()) {
            cds.edit();
            cds.fieldByName(QStringLiteral("ETIQUETA")).setValue(1);
            cds.post();
        }
        const int before = trace.count();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        w->b_Imprime->click();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        statements += trace.count() - before;
    }
    const double carcasses = double(state.iterations()) * kCarcasses;
    state.counters["per_carcass_ms"] = seconds / carcasses * 1e3;
    state.counters["statements_per_carcass"] = double(statements) / carcasses;
    state.counters["pace_ratio"] = kPlantPaceSeconds / (seconds / carcasses);
    QFile last(s.port);
    if (!hookFailure.empty()) state.SkipWithError(hookFailure.c_str());
    else if (s.answers.others != 0) state.SkipWithError("a dialog other than the question was shown");
    else if (!last.open(QIODevice::ReadOnly) || last.size() == 0) state.SkipWithError("no label written");
    w.reset();
}
BENCHMARK(BM_PrintTickedCarcasses)->ArgName("layout")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return arven::bench::benchMain(argc, argv); }
