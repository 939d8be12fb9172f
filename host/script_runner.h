#pragma once
// Runs a script against the real windows: opens the session and the lot
// list as the host does (the library's own entry points, linked in), then
// executes the commands one after the other from the event loop. A command
// that opens a modal window returns only when that window closes; meanwhile
// the next commands run from inside its modal loop and act on it, the
// newest modal window being the active one. Dialogs are answered by the
// script.
//
// The runner never spins: it wakes at once when something happened (a
// command ended, a modal window entered its loop), and otherwise looks again
// every kScriptPoll. When it cannot go on (a window it does not drive is on
// top, a loop no window of the script runs), it waits at most the wait
// limit, then stops the script naming the line and ends the windows.
#include "host/script_parser.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTextStream>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace arven::ui {
class Form;
}

namespace arven::host {

class ScriptDialogs;

// How often an idle runner looks again at the windows. Every event the
// runner can see wakes it at once; the poll only catches what none signals
// (a loop ending elsewhere, a window it does not know), so a few
// milliseconds of delay cost nothing, and a wake-up is a walk over a handful
// of windows: far below a percent of a core.
inline constexpr std::chrono::milliseconds kScriptPoll{15};
// How long a script may wait without anything happening before it stops.
inline constexpr std::chrono::milliseconds kDefaultScriptWait{5000};

class ScriptRunner {
public:
    // `label` names the script in messages (its file name).
    ScriptRunner(std::vector<ScriptCommand> commands, QString label, QTextStream& out, QTextStream& err,
                 std::chrono::milliseconds waitLimit = kDefaultScriptWait);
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
    // How many times the runner woke during the last run: a measure that it
    // waits rather than spins.
    long wakeups() const { return wakeups_; }

private:
    // A modal window of the script and the event-loop level of its run.
    struct Shown {
        QPointer<ui::Form> form;
        int loopLevel;
    };

    // A look at the windows in `delay`, unless one is due sooner.
    void wake(std::chrono::milliseconds delay);
    void tick();
    // Something happened: the wait clock starts again and the runner looks
    // again at once.
    void progressed();
    // The runner cannot go on (`held` is the line held up, `foreign` the
    // window in the way, if any); after the wait limit it stops the script
    // and ends what blocks it.
    void waitOn(const ScriptCommand* held, QWidget* foreign, const QString& what);
    void execute(const ScriptCommand& c, ui::Form& window);
    void closeTop(ui::Form& top);
    void fail(const ScriptCommand* at, const QString& reason);
    const ScriptCommand* takeClaim();
    // The modal windows still open, oldest first (closing ones left out).
    std::vector<Shown> openWindows();

    std::vector<ScriptCommand> commands_;
    QString label_;
    QTextStream& out_;
    QTextStream& err_;
    std::chrono::milliseconds waitLimit_;
    size_t next_ = 0;
    std::vector<Shown> modal_;
    std::vector<size_t> busyDepths_;              // depth at which each running command started
    std::vector<const ScriptCommand*> running_;
    QString phase_;
    QString failure_;
    bool failed_ = false;
    bool ending_ = false;                         // every line ran; the windows are being closed
    ScriptDialogs* dialogs_ = nullptr;
    std::unique_ptr<QObject> ticks_;              // context of the pending looks
    QElapsedTimer clock_;
    qint64 dueAt_ = -1;                           // when the pending look runs (ms on clock_), -1 none
    quint64 generation_ = 0;                      // only the newest scheduled look runs
    qint64 waitingSince_ = -1;                    // ms on clock_, -1 while the script goes on
    long wakeups_ = 0;
    QPointer<ui::Form> closing_;
    int closeTries_ = 0;
};

}  // namespace arven::host
