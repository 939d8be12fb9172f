#include "library/library_main.h"

#include "eartag/lot_list_window.h"
#include "labels/port_output.h"
#include "library/session_bootstrap.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/os/clock.h"
#include "platform/os/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "search/global_search_dialog.h"
#include "search/multi_select_search_dialog.h"
#include "session/database_routines.h"
#include "session/global_library.h"

#include <QApplication>
#include <QPointer>
#include <memory>
#include <vector>

namespace arven::library {

namespace {
// The modal clock check allows this much difference (three hours, in days).
constexpr double kClockTolerance = 0.125;
// Lot lists opened without waiting live until the library unloads.
std::vector<QPointer<TF_ManutencaoBrincos>> modelessWindows;
}  // namespace

void load()
{
    if (Global_Library) return;
    ui::ensureApplication();
    Global_Library = new TGlobal_Library(qApp);
    // Port names find their devices in the same settings file as the role password.
    server::useSuiteDriver(Global_Library->DBXConnection);
    // The two search dialogs other modules of the suite call; hidden until
    // a caller opens them, on the library's one connection.
    F_PesquisaGlobal7 = ui::Form::create<TF_PesquisaGlobal7>().release();
    F_PesquisaGlobal7->query.setConnection(&Global_Library->DBXConnection);
    F_PesquisaGlobal7Report = ui::Form::create<TF_PesquisaGlobal7Report>().release();
    F_PesquisaGlobal7Report->query.setConnection(&Global_Library->DBXConnection);
}

bool loaded() { return Global_Library != nullptr; }

void DBSyncXE(const QByteArray& params)
{
    if (!Global_Library) load();
    ui::ensureApplication();
    // The role password is a setting of the library; a missing one is sent
    // empty and the server refuses the role with its own message.
    openConnectionModule(*Global_Library, loginOf(ConnectionText::parse(params)),
                         os::readRolePassword().value_or(QString()));
}

void SetEmpresa(double codigo_empresa)
{
    if (!Global_Library) throw Exception(QStringLiteral("The library is not loaded"));
    Global_Library->SetEmpresa(codigo_empresa);
}

void Ex_F_ManutencaoBrincos(bool modal)
{
    auto* form = new TF_ManutencaoBrincos();
    F_ManutencaoBrincos = form;
    double server = 0;
    double local = 0;
    try {
        server = data::toDaySerial(DataServidor());
        local = data::toDaySerial(os::localClock().now());
    } catch (...) {
        delete form;
        F_ManutencaoBrincos = nullptr;
        throw;
    }
    if (!modal) {
        // Lives until the library unloads; closing only hides it.
        modelessWindows.emplace_back(form);
        form->initialize();
        form->Show();
        return;
    }
    std::unique_ptr<TF_ManutencaoBrincos> owned(form);
    struct ClearReference {
        ~ClearReference() { F_ManutencaoBrincos = nullptr; }
    } clear;
    if (server - kClockTolerance > local || server + kClockTolerance < local) {
        ui::MessageBox(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    owned->initialize();
    owned->ShowModal();
}

void LibExit()
{
    // The search dialogs go first, then the connection module.
    delete F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
    for (auto& w : modelessWindows) delete w.data();
    modelessWindows.clear();
    F_ManutencaoBrincos = nullptr;
    delete Global_Library;
    Global_Library = nullptr;
}

}  // namespace arven::library
