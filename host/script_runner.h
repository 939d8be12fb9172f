#pragma once
// Runs a script against the real windows: opens the session and the lot
// list as the host does (the library's own entry points, linked in), then
// executes one command whenever the application is idle. A command that
// opens a modal window returns only when that window closes; meanwhile the
// next commands run from inside its modal loop and act on it, the newest
// modal window being the active one. Dialogs are answered by the script.
#include "host/script_parser.h"

#include <QPointer>
#include <QString>
#include <QTextStream>
#include <memory>
#include <optional>
#include <vector>

namespace arven::ui {
class Form;
}

namespace arven::host {

class ScriptDialogs;

class ScriptRunner {
public:
    // `label` names the script in messages (its file name).
    ScriptRunner(std::vector<ScriptCommand> commands, QString label, QTextStream& out, QTextStream& err);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // DBSyncXE(params), SetEmpresa(company) when given, the lot list shown
    // modally with the script driving it, LibExit. Returns the exit status:
    // 0 when every line ran, 1 when the script stopped (the reason and the
    // dialogs shown so far are written to `err`).
    int run(const QByteArray& params, std::optional<double> company);

    // "line N: COMMAND: reason", empty while nothing failed.
    const QString& failure() const { return failure_; }

private:
    void scheduleTick();
    void tick();
    void execute(const ScriptCommand& c, ui::Form& window);
    void closeTop(ui::Form& top);
    void fail(const ScriptCommand* at, const QString& reason);
    const ScriptCommand* takeClaim();
    // The modal windows still open, oldest first (closing ones left out).
    std::vector<ui::Form*> openWindows();

    std::vector<ScriptCommand> commands_;
    QString label_;
    QTextStream& out_;
    QTextStream& err_;
    size_t next_ = 0;
    std::vector<QPointer<ui::Form>> modal_;
    std::vector<size_t> busyDepths_;              // depth at which each running command started
    std::vector<const ScriptCommand*> running_;
    QString phase_;
    QString failure_;
    bool failed_ = false;
    ScriptDialogs* dialogs_ = nullptr;
    std::unique_ptr<QObject> ticks_;              // context of the pending tick
    QPointer<ui::Form> closing_;
    int closeTries_ = 0;
};

}  // namespace arven::host
