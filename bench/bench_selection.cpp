// The marked-animal operations of the lot detail window on a lot of 1,000
// animals: marking all of them (time; it must send nothing to the server)
// and removing one anomaly from 500 marked animals (time and statements per
// animal: the animal's tabs read again, the checks, the manual flag, the
// delete and the reprocessing).
#include "window_session.h"

#include "platform/data/query.h"

#include <benchmark/benchmark.h>

using namespace arven;

namespace {

const QDate kDay(2024, 12, 13);
constexpr int kAnimals = 1000;
constexpr int kMarked = 500;

using bench::row;

// Gives every animal one DIA, one slaughter record and one anomaly. The anomaly ids equal the
// animal ids (1..1000), which the reset in BM_RemoveAnomalyFromMarked relies on. Animal i = 7 gets
// the DIA "1055" followed by "00000000007".
void fill(data::Connection& c)
{
    const QDateTime day(kDay, QTime(0, 0));
    bench::writeOneLotDay(c, kDay, kAnimals, false);
    // The first 500 animals are females: a filter on the sex shows them.
    for (int i = 1; i <= kAnimals; ++i) {
        const QString dia = QStringLiteral("1055%1").arg(i, 11, 10, QLatin1Char('0'));
        row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", i}, {"ID_GTA", 1}, {"NUMERO_DIA", dia}});
        row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", i}, {"ID_LOTE_ABATE", 1},
            {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}, {"SEQUENCIA_ABATE", i}, {"ID_DIA", i}, {"NUMERO_BRINCO", dia},
            {"ID_TIPIFICACAO", 1}, {"SEXO", i <= kMarked ? QStringLiteral("F") : QStringLiteral("M")},
            {"CRACHA", QStringLiteral("%1/%1").arg(i)}, {"ULTIMO_PONTO_ATUALIZADO", QStringLiteral("FIN")}});
        row(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", i}, {"ID_REGISTRO_ABATE", i},
            {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("EX")},
            {"PONTO_CONTROLE", QStringLiteral("DIF")}, {"BANDA", QStringLiteral("A")}});
    }
}

using bench::AnswerYes;

// Animals that have an anomaly.
qint64 withAnomaly()
{
    // Counts animals, not anomaly rows, so before minus after gives the number of animals that
    // lost their anomaly.
    data::Query q(&Global_Library->DBXConnection);
    q.setSQL(QStringLiteral("SELECT COUNT(DISTINCT ID_REGISTRO_ABATE) FROM ARVEN_PEC.HISTORICO_ANOMALIA"));
    q.open();
    return q.field(0).asInteger();
}

struct Session : bench::WindowSession {
    Session() : WindowSession(fill, kDay) {}
};

Session& session() { return bench::sharedSession<Session>(); }

void BM_MarkAll(benchmark::State& state)
{
    Session& s = session();
    auto w = s.openDetail();
    // The trace starts after the window has opened, so only the clicks are counted.
    data::TraceRecorder trace(Global_Library->DBXConnection);
    bool on = false;
    // Marking all and unmarking all alternate. With 4 iterations that is two of each, and the run
    // ends with nothing marked.
    for (auto _ : state) {
        on = !on;
        (on ? w->b_SelecionarTodos : w->b_DesmarcarTodos)->Click();
    }
    state.counters["animals"] = w->cds_Brincos->recordCount();
    state.counters["statements"] = trace.count();
    w.reset();
}

void BM_RemoveAnomalyFromMarked(benchmark::State& state)
{
    Session& s = session();
    AnswerYes yes;
    // Answers the removal's confirmation with yes. The previous dialog service is restored after
    // the loop.
    ui::DialogService* previous = ui::setDialogService(&yes);
    qint64 statements = 0, removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The anomalies taken away in the last iteration are rebuilt here, outside the timing.
        // Rows restored earlier (ids above 1000) are deleted. Then every animal without an anomaly
        // gets one back, with id = animal id + 1000, so the ids never collide with the original
        // 1..1000.
        Global_Library->DBXConnection.execSQL(QStringLiteral(
            "DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA > %1").arg(kAnimals));
        Global_Library->DBXConnection.execSQL(QStringLiteral(
            "INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
            "RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) SELECT ID_REGISTRO_ABATE + %1, ID_REGISTRO_ABATE, 'HEM', "
            "'EX', 'DIF', 'A', 0 FROM ARVEN_PEC.REGISTRO_ABATE R WHERE NOT EXISTS (SELECT 1 FROM ARVEN_PEC.HISTORICO_ANOMALIA H "
            "WHERE H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE)").arg(kAnimals));
        // A new window each iteration, so it reads the restored anomalies.
        auto w = s.openDetail();
        // With the sex filter showing only the 500 females, marking all marks those 500. The
        // filter is then cleared before the removal.
        w->DTVGta->setColumnFilter(w->DTVGtaColumn1, QStringLiteral("F"));
        w->b_SelecionarTodos->Click();
        w->DTVGta->clearFilter();
        const qint64 before = withAnomaly();
        // The recorder is created after the setup, so it counts only the statements of the removal
        // click.
        data::TraceRecorder trace(Global_Library->DBXConnection);
        state.ResumeTiming();
        // Only this click is timed.
        w->b_excluiAnomalia->Click();
        state.PauseTiming();
        statements += trace.count();
        const qint64 after = withAnomaly();
        removed += before - after;
        w.reset();
        state.ResumeTiming();
    }
    ui::setDialogService(previous);
    state.counters["animals_per_run"] = static_cast<double>(removed) / static_cast<double>(state.iterations());
    // The guard avoids a division by zero when no animal lost its anomaly.
    state.counters["statements_per_animal"] = removed ? static_cast<double>(statements) / static_cast<double>(removed) : 0.0;
    // kIsRate with kInvert divides the measured time by the animals removed, giving the seconds
    // per animal.
    state.counters["time_per_animal"] = benchmark::Counter(static_cast<double>(removed),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond)->Iterations(4);
// UseRealTime reports wall time rather than CPU time.
BENCHMARK(BM_RemoveAnomalyFromMarked)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) { return arven::bench::benchMain(argc, argv); }
