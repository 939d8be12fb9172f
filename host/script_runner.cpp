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

#include <QCoreApplication>
#include <QTimer>

namespace arven::host {

namespace {

QString messageOf(const std::exception& e)
{
    if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->message();
    return QString::fromLocal8Bit(e.what());
}

// A window that refuses to close this many times after a failure is
// abandoned: every loop is ended so the run can still report.
constexpr int kCloseAttempts = 20;

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, QString label, QTextStream& out, QTextStream& err)
    : commands_(std::move(commands)), label_(std::move(label)), out_(out), err_(err)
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
    if (!at && !running_.empty()) at = running_.back();
    failure_ = at ? QStringLiteral("line %1: %2: %3").arg(at->line).arg(at->source, reason)
                  : QStringLiteral("%1: %2").arg(phase_, reason);
}

std::vector<ui::Form*> ScriptRunner::openWindows()
{
    std::erase_if(modal_, [](const QPointer<ui::Form>& f) { return !f || !f->isModal(); });
    std::vector<ui::Form*> open;
    for (const auto& f : modal_)
        if (f->ModalResult() == ui::mrNone) open.push_back(f.data());
    return open;
}

void ScriptRunner::scheduleTick()
{
    // A fresh single shot each time: a timer does not fire again inside its
    // own handler, and the next command must run inside a modal loop that
    // the current one opened.
    if (ticks_) QTimer::singleShot(0, ticks_.get(), [this] { tick(); });
}

void ScriptRunner::tick()
{
    scheduleTick();
    const std::vector<ui::Form*> open = openWindows();
    if (open.empty()) return;
    // Only a window opened by the running command may take the next one;
    // anything else is that command's own message processing.
    if (!busyDepths_.empty() && open.size() <= busyDepths_.back()) return;
    ui::Form& top = *open.back();
    if (failed_ || next_ >= commands_.size()) {
        if (!failed_) phase_ = QStringLiteral("after the last line");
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
        if (++closeTries_ > kCloseAttempts) {
            fail(nullptr, QStringLiteral("\"%1\" refuses to close").arg(top.Caption()));
            QCoreApplication::exit(1);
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
        modal_.emplace_back(&f);
        return false;  // the window runs its own loop; the ticks drive it
    });
    phase_ = QStringLiteral("opening the window");
    ticks_ = std::make_unique<QObject>();
    try {
        library::DBSyncXE(params);
        if (company) library::SetEmpresa(*company);
        scheduleTick();
        library::Ex_F_ManutencaoBrincos(true);
    } catch (const std::exception& e) {
        fail(nullptr, messageOf(e));
    }
    ticks_.reset();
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
