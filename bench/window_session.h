#pragma once
// What the window benchmarks share: a plant written by `fill` for one
// slaughter day, the supervisor logged in through the connection module,
// dialogs answered OK, the clock fixed at 08:00 of the day, and the lot
// list open on it.
#include "eartag/lot_detail_window.h"
#include "eartag/lot_list_window.h"
#include "platform/data/connection.h"
#include "platform/os/clock.h"
#include "platform/server/insert_row.h"
#include "platform/server/schema.h"
#include "platform/server/suite_extensions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/global_library.h"

#include <QTemporaryDir>
#include <memory>

namespace arven::bench {

inline const QString kRole = QStringLiteral("ROLE7BENCHPASSWORD00000000AB");

// INSERT with every value bound.
inline void row(data::Connection& c, const QString& table, data::NamedValues values)
{
    server::insertRow(c, table, values);
}

class AnswerOk : public ui::DialogService {
public:
    int show(const ui::DialogRequest&) override { return ui::mrOk; }
};

struct WindowSession {
    QTemporaryDir dir;
    AnswerOk answers;
    ui::DialogService* previousDialogs = nullptr;
    os::FixedClock clock;
    const os::Clock* previousClock = nullptr;
    std::unique_ptr<TF_ManutencaoBrincos> list;

    WindowSession(void (*fill)(data::Connection&), const QDate& day) : clock(QDateTime(day, QTime(8, 0)))
    {
        ui::ensureApplication();
        const QString path = dir.filePath(QStringLiteral("lot.db"));
        server::DatabaseSetup setup;
        setup.rolePassword = kRole;
        setup.hashCost = server::HashCost::Minimal;
        setup.logins = {{QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {1}}};
        server::createDatabase(path, setup, fill);
        previousDialogs = ui::setDialogService(&answers);
        previousClock = os::setLocalClock(&clock);
        Global_Library = new TGlobal_Library;
        Global_Library->setRolePassword(kRole);
        data::Connection& c = Global_Library->DBXConnection;
        c.setDriverFactory(server::suiteDriverFactory([day] { return QDateTime(day, QTime(8, 0)); }));
        c.params().set(QStringLiteral("Database"), path);
        c.params().set(QStringLiteral("User_Name"), QStringLiteral("SUPERVISOR"));
        c.params().set(QStringLiteral("Password"), QStringLiteral("sup-pass-1"));
        c.params().set(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        c.open();
        list = std::make_unique<TF_ManutencaoBrincos>();
        F_ManutencaoBrincos = list.get();
        list->initialize();
        list->Show();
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
        auto w = std::make_unique<TF_ManutencaoBrincosDetalhe>();
        F_ManutencaoBrincosDetalhe = w.get();
        w->Q_Brincos->paramByName(QStringLiteral("ID_LOTE_ABATE")).setAsInteger(lotId);
        w->initialize();
        w->Show();
        ui::ProcessMessages();
        return w;
    }
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;
};

}  // namespace arven::bench
