#pragma once
// What the window benchmarks share: a plant written by `fill` for one
// slaughter day (a copy of the plant on SQLite, or a given copy on either
// engine: tests/support/plant_copies.h), the supervisor logged in through
// the connection module, dialogs answered OK, the clock fixed at 08:00 of
// the day, and the lot list open on it.
#include "eartag/lot_detail_window.h"
#include "eartag/lot_list_window.h"
#include "library/session_bootstrap.h"
#include "platform/data/connection.h"
#include "platform/os/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/global_library.h"
#include "tests/support/plant_copies.h"
#include "tests/support/plant_rows.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace arven::bench {

inline const QString kRole = QStringLiteral("ROLE7BENCHPASSWORD00000000AB");

using arven::testing::row;

// The catalogue and purchase chain of a one-lot day: company 1, its
// supervisor, destination 1 "EU", layout 1 with every company parameter on,
// typification 1, occurrence and reason "HEM", and lot 1 (tracked, closed
// or still open) received with `animals` head under GTA 1. The animals are
// each benchmark's own.
inline void writeOneLotDay(data::Connection& c, const QDate& day, int animals, bool closed)
{
    const QDateTime at(day, QTime(0, 0));
    row(c, QStringLiteral("ARVEN.CONFIG_ARVEN"), {{"ID_CONFIG_ARVEN", 1}, {"VERSAO_RASTREABILIDADE", 2}, {"TIPO_SEQUENCIA_ABATE", QStringLiteral("E")}});
    row(c, QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", QStringLiteral("FRIGORÍFICO")}});
    row(c, QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", 1}, {"NOME", QStringLiteral("SUPERVISOR")},
        {"USERNAME", QStringLiteral("SUPERVISOR")}, {"VISUALIZA_RASTREABILIDADE", 1}, {"PERMITE_REORGANIZAR_SEQ_ABATE", 1}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", 1}, {"SIGLA", QStringLiteral("EU")}, {"DESCRICAO", QStringLiteral("EU")}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("L")}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 1},
        {"UTILIZA_APONTAMENTO_OCORRENCIA", 1}, {"REBAIXAMENTO_PROCEDENCIA", 1}, {"UTILIZA_DESCLASSIFICACAO_BANDA", 1}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 1}, {"DESCRICAO", QStringLiteral("NORMAL")}});
    row(c, QStringLiteral("ARVEN_PEC.OCORRENCIA_QUALIDADE"), {{"ID_OCORRENCIA_QUALIDADE", 1}, {"CODIGO", QStringLiteral("HEM")}});
    row(c, QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QStringLiteral("HEM")}, {"DESCRICAO", QStringLiteral("HEMATOMA")}});
    row(c, QStringLiteral("ARVEN_PEC.ORDEM_COMPRA_GADO"), {{"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", at}});
    row(c, QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}});
    row(c, QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"QUANTIDADE", animals}});
    row(c, QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"NUMERO_GTA", QStringLiteral("G1")}});
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE"), {{"ID_LOTE_ABATE", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"DATA", at},
        {"SEQUENCIA", 1}, {"ID_DESTINO_ABATE", 1}, {"DATA_ENCERRAMENTO", closed ? QVariant(at) : QVariant()},
        {"USUARIO_ENCERRAMENTO", closed ? QVariant(QStringLiteral("S")) : QVariant()}});
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", 1}, {"ID_LOTE_ABATE", 1},
        {"ID_ITEM_RECEBIMENTO_GADO", 1}, {"RASTREADO", 1}});
}

// Yes to every question, OK to anything else; counts the dialogs that were
// not questions (a benchmark that expects none can say so).
class AnswerYes : public ui::DialogService {
public:
    int show(const ui::DialogRequest& r) override
    {
        if (r.type != ui::DialogType::Confirmation) ++others;
        return r.type == ui::DialogType::Confirmation ? ui::mrYes : ui::mrOk;
    }
    int others = 0;
};

class AnswerOk : public ui::DialogService {
public:
    int show(const ui::DialogRequest&) override { return ui::mrOk; }
};

// A benchmark plant: the supervisor's login (company 1) and the rows `fill`
// writes; plants of one `name` and fill are one template.
inline testing_backend::PlantRecipe benchPlant(const QString& name, void (*fill)(data::Connection&))
{
    return {name + QLatin1Char(':') + testing_backend::functionKey(fill), kRole,
            {{QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {1}}}, fill};
}

struct WindowSession {
    QTemporaryDir dir;
    std::unique_ptr<testing_backend::PlantCopies> plant;  // when the session made its own
    AnswerOk answers;
    ui::DialogService* previousDialogs = nullptr;
    os::FixedClock clock;
    const os::Clock* previousClock = nullptr;
    std::unique_ptr<TF_ManutencaoBrincos> list;

    // On a SQLite plant of its own.
    WindowSession(void (*fill)(data::Connection&), const QDate& day) : clock(QDateTime(day, QTime(8, 0)))
    {
        ui::ensureApplication();
        plant = std::make_unique<testing_backend::PlantCopies>(benchPlant(QStringLiteral("window"), fill),
                                                               testing_backend::Backend::Sqlite);
        open(plant->copy(dir.path()), day);
    }
    // Wraps the engine's driver of the session (a recording benchmark notes
    // what passes through it).
    using DriverWrap = std::function<std::unique_ptr<data::Driver>(std::unique_ptr<data::Driver>)>;

    // On a copy of a benchPlant.
    WindowSession(const QString& database, const QDate& day, DriverWrap wrap = {}) : clock(QDateTime(day, QTime(8, 0)))
    {
        ui::ensureApplication();
        open(database, day, std::move(wrap));
    }
    ~WindowSession()
    {
        list.reset();
        F_ManutencaoBrincos = nullptr;
        delete Global_Library;
        Global_Library = nullptr;
        os::setLocalClock(previousClock);
        ui::setDialogService(previousDialogs);
    }
    // The detail window of lot `lotId`, shown as the lot list would show it.
    std::unique_ptr<TF_ManutencaoBrincosDetalhe> openDetail(int lotId = 1)
    {
        LotSelection lot = list->lotSelection();
        lot.lotId = lotId;
        auto w = std::make_unique<TF_ManutencaoBrincosDetalhe>(lot);
        w->initialize();
        w->Show();
        ui::ProcessMessages();
        return w;
    }
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

private:
    void open(const QString& path, const QDate& day, DriverWrap wrap = {})
    {
        previousDialogs = ui::setDialogService(&answers);
        previousClock = os::setLocalClock(&clock);
        Global_Library = new TGlobal_Library;
        library::openConnectionModule(*Global_Library,
                                      {path, QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), QStringLiteral("1")},
                                      kRole, {[day] { return QDateTime(day, QTime(8, 0)); }, std::move(wrap)});
        list = std::make_unique<TF_ManutencaoBrincos>();
        F_ManutencaoBrincos = list.get();
        list->initialize();
        list->Show();
    }
};

// Ticks the animal `id` in the detail window's list, as its mark column would.
inline void tick(data::ClientDataSet& animals, const QVariant& id)
{
    animals.locate(QStringLiteral("ID_REGISTRO_ABATE"), id);
    animals.edit();
    animals.fieldByName(QStringLiteral("ETIQUETA")).setValue(1);
    animals.post();
}

// Sessions a program's benchmarks share, made on first use and released by
// benchMain before the process exits: windows left to the exit handlers
// would outlive Qt's own per-thread state and crash on the way out.
inline std::vector<std::function<void()>>& sessionReleasers()
{
    static std::vector<std::function<void()>> releasers;
    return releasers;
}

template <class S>
S& sharedSession()
{
    static std::unique_ptr<S> session;
    if (!session) {
        session = std::make_unique<S>();
        sessionReleasers().push_back([] { session.reset(); });
    }
    return *session;
}

// The benchmark library's main, then the shared sessions released.
inline int benchMain(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = sessionReleasers().rbegin(); it != sessionReleasers().rend(); ++it) (*it)();
    sessionReleasers().clear();
    return 0;
}

}  // namespace arven::bench
