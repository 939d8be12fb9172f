#include "host/script_runner.h"

#include "host/script_commands.h"
#include "host/script_dialogs.h"
#include "host/script_error.h"
#include "host/script_shared_dialogs.h"
#include "host/script_sql.h"
#include "library/library_main.h"
#include "platform/data/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/form.h"
#include "session/global_library.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace arven::host {

namespace {

QString messageOf(const std::exception& e)
{
    if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->message();
    return QString::fromLocal8Bit(e.what());
}

// A window that refuses to close this many times while the script ends is
// abandoned: its modal run ends without its close query. Each refusal asks
// the same question and gets the same answer, so a few tries are enough.
constexpr int kCloseAttempts = 3;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// A modal window that is not one of ours: nothing the script says reaches it.
QWidget* foreignModalWindow()
{
    QWidget* w = QApplication::activeModalWidget();
    return w && !qobject_cast<ui::Form*>(w) ? w : nullptr;
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, QString label, QTextStream& out, QTextStream& err,
                           std::chrono::milliseconds waitLimit)
    : commands_(std::move(commands)), label_(std::move(label)), out_(out), err_(err), waitLimit_(waitLimit)
{
}

ScriptRunner::~ScriptRunner() = default;

const ScriptCommand* ScriptRunner::takeClaim()
{
    if (failed_ || next_ >= commands_.size() || !commands_[next_].claimsDialog()) return nullptr;
    return &commands_[next_++];
}

void ScriptRunner::fail(const ScriptCommand* at, const QString& reason)
{
    if (failed_) return;
    failed_ = true;
    if (dialogs_) dialogs_->stop();
    // Once the last line has run, closing the windows is nobody's line.
    if (!at && !running_.empty() && !ending_) at = running_.back();
    failure_ = at ? QStringLiteral("line %1: %2: %3").arg(at->line).arg(at->source, reason)
                  : QStringLiteral("%1: %2").arg(phase_, reason);
}

std::vector<ScriptRunner::Shown> ScriptRunner::openWindows()
{
    std::erase_if(modal_, [](const Shown& s) { return !s.form || !s.form->isModal(); });
    std::vector<Shown> open;
    for (const Shown& s : modal_)
        if (s.form->ModalResult() == ui::mrNone) open.push_back(s);
    return open;
}

void ScriptRunner::wake(std::chrono::milliseconds delay)
{
    if (!ticks_) return;
    const qint64 due = clock_.elapsed() + delay.count();
    if (dueAt_ >= 0 && dueAt_ <= due) return;
    dueAt_ = due;
    const quint64 generation = ++generation_;
    // A fresh single shot each time: a timer does not fire again inside its
    // own handler, and the next look must run inside a modal loop that the
    // current command opened.
    QTimer::singleShot(delay, ticks_.get(), [this, generation] {
        ++wakeups_;
        if (generation != generation_) return;  // a sooner look took its place
        dueAt_ = -1;
        tick();
    });
}

void ScriptRunner::progressed()
{
    waitingSince_ = -1;
    wake(std::chrono::milliseconds(0));
}

void ScriptRunner::tick()
{
    // The next look first: it has to come inside any loop this one's
    // command opens.
    wake(kScriptPoll);
    const std::vector<Shown> open = openWindows();
    // Only a window opened by the running command may take the next line;
    // until then the running command is the one that is held up.
    const bool commandBusy = !busyDepths_.empty() && open.size() <= busyDepths_.back();
    const ScriptCommand* held = commandBusy ? running_.back() : next_ < commands_.size() ? &commands_[next_] : nullptr;
    if (QWidget* foreign = foreignModalWindow()) {
        waitOn(held, foreign,
               QStringLiteral("a window the script does not drive is on top: \"%1\" (%2)")
                   .arg(foreign->windowTitle(), QString::fromLatin1(foreign->metaObject()->className())));
        return;
    }
    // Commands run in the loop of the newest window; a deeper loop is one
    // that no window of the script owns, and nothing the script says ends it.
    if (loopLevel() > (open.empty() ? 0 : open.back().loopLevel)) {
        waitOn(held, nullptr,
               open.empty() ? QStringLiteral("the program waits, and no window of the script is open")
                            : QStringLiteral("the program waits in a loop above \"%1\" that no window of the script runs")
                                  .arg(open.back().form->Caption()));
        return;
    }
    waitingSince_ = -1;
    if (open.empty()) return;  // the window is still being opened
    if (commandBusy) return;   // the running command processes its own messages: it is working
    ui::Form& top = *open.back().form;
    if (failed_ || next_ >= commands_.size()) {
        if (!failed_) {
            phase_ = QStringLiteral("after the last line");
            ending_ = true;
        }
        closeTop(top);
        return;
    }
    const ScriptCommand& c = commands_[next_++];
    busyDepths_.push_back(open.size());
    running_.push_back(&c);
    try {
        execute(c, top);
    } catch (const ScriptError& e) {
        fail(&c, e.reason);
    } catch (const std::exception& e) {
        fail(&c, messageOf(e));
    }
    running_.pop_back();
    busyDepths_.pop_back();
    progressed();
}

void ScriptRunner::waitOn(const ScriptCommand* held, QWidget* foreign, const QString& what)
{
    const qint64 now = clock_.elapsed();
    if (waitingSince_ < 0) waitingSince_ = now;
    const bool ending = failed_ || next_ >= commands_.size();
    // While the script still has lines, a blocked run gets the wait limit to
    // clear by itself; once it ends, a window in the way is closed at once.
    if (!(ending && foreign) && now - waitingSince_ < waitLimit_.count()) return;
    waitingSince_ = now;
    if (!failed_ && (!ending || !foreign)) {
        if (ending) {
            phase_ = QStringLiteral("after the last line");
            ending_ = true;
        }
        fail(ending ? nullptr : held, QStringLiteral("nothing happened for %1 s: %2")
                                          .arg(QString::number(static_cast<double>(waitLimit_.count()) / 1000.0), what));
    }
    if (foreign) {
        // Its close box; a window that ignores it is hidden, which ends a
        // dialog's loop as well.
        foreign->close();
        if (foreign->isVisible()) foreign->hide();
        return;
    }
    // A loop with no window: nothing can be closed, so every loop of the
    // program ends (and a new one returns at once) and the run reports.
    QCoreApplication::exit(1);
}

void ScriptRunner::execute(const ScriptCommand& c, ui::Form& window)
{
    if (c.claimsDialog()) throw ScriptError{QStringLiteral("no dialog was shown for it")};
    if (c.name == QLatin1String("sql")) {
        if (!Global_Library) throw ScriptError{QStringLiteral("the library is not loaded")};
        runSqlCommand(Global_Library->DBXConnection, c.args[0], out_);
        out_.flush();
        return;
    }
    if (c.name == QLatin1String("open")) {
        openSharedDialog(c.args[0], c.args[1], out_);
        out_.flush();
        return;
    }
    runWindowCommand(window, c, out_);
}

void ScriptRunner::closeTop(ui::Form& top)
{
    if (closing_ == &top) {
        if (++closeTries_ >= kCloseAttempts) {
            fail(nullptr, QStringLiteral("\"%1\" refuses to close").arg(top.Caption()));
            top.abandonModal();
            return;
        }
    } else {
        closing_ = &top;
        closeTries_ = 0;
    }
    top.close();
}

int ScriptRunner::run(const QByteArray& params, std::optional<double> company)
{
    library::load();
    expandDates(commands_, os::localClock().now().date());
    ScriptDialogs dialogs([this] { return takeClaim(); },
                          [this](const ScriptCommand* at, const QString& why) { fail(at, why); }, out_);
    dialogs_ = &dialogs;
    auto previous = ui::Form::setModalInterceptor([this](ui::Form& f) {
        // The window's loop is the next level; the first look inside it
        // comes at once.
        modal_.push_back({&f, loopLevel() + 1});
        progressed();
        return false;  // the window runs its own loop; the looks drive it
    });
    phase_ = QStringLiteral("opening the window");
    ticks_ = std::make_unique<QObject>();
    clock_.start();
    wakeups_ = 0;
    try {
        library::DBSyncXE(params);
        if (company) library::SetEmpresa(*company);
        wake(std::chrono::milliseconds(0));
        library::Ex_F_ManutencaoBrincos(true);
    } catch (const std::exception& e) {
        fail(nullptr, messageOf(e));
    }
    ticks_.reset();
    dueAt_ = -1;
    if (!failed_ && next_ < commands_.size())
        fail(&commands_[next_], QStringLiteral("no window is open"));
    phase_ = QStringLiteral("closing the library");
    try {
        library::LibExit();
    } catch (const std::exception& e) {
        fail(nullptr, messageOf(e));
    }
    ui::Form::setModalInterceptor(std::move(previous));
    dialogs_ = nullptr;
    out_.flush();
    if (!failed_) return 0;
    err_ << label_ << ": " << failure_ << "\n";
    if (!dialogs.records().empty()) err_ << "dialogs shown:\n" << dialogs.history();
    err_.flush();
    return 1;
}

}  // namespace arven::host
