#pragma once
// Test automation of windows: a scripted dialog service that records every
// dialog and answers from a script, and modal hooks that run the test's
// code when a window of a given class is shown modally. Failures (a dialog
// nobody expected, an expected one never shown, a modal window without a
// hook) go to the reporter the test gives, e.g. one that calls ADD_FAILURE.
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace arven::ui::testing {

using FailureReporter = std::function<void(const QString& message)>;

// One dialog as it was shown.
struct DialogRecord {
    DialogKind kind;
    DialogType type;
    QString text;
    QString caption;
    DialogButtons buttons;
    int answer;
};

QString describe(const DialogRecord& r);

class ScriptedDialogs final : public DialogService {
public:
    explicit ScriptedDialogs(FailureReporter report);
    ~ScriptedDialogs() override;  // reports expected dialogs never shown
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next dialog must show exactly `text` (and be of `type` when
    // given); it is answered with `answer`.
    ScriptedDialogs& expect(const QString& text, int answer = mrOk,
                            std::optional<DialogType> type = std::nullopt);
    // The next dialog, whatever it shows, is answered with `answer`.
    ScriptedDialogs& expectAny(int answer = mrOk);

    const std::vector<DialogRecord>& records() const { return records_; }
    // Texts of the dialogs shown, in order.
    QStringList texts() const;
    int pending() const { return static_cast<int>(script_.size()); }
    void clear() { records_.clear(); }

    int show(const DialogRequest& request) override;

private:
    struct Step {
        std::optional<QString> text;
        std::optional<DialogType> type;
        int answer;
    };
    FailureReporter report_;
    DialogService* previous_;
    std::deque<Step> script_;
    std::vector<DialogRecord> records_;
};

// While alive, every modal run of a window is handed to the first hook that
// matches it instead of waiting for an operator; the run then returns the
// window's modal result (mrCancel when the hook set none). A window no hook
// matches is reported and returns mrCancel at once.
class ModalHooks {
public:
    explicit ModalHooks(FailureReporter report);
    ~ModalHooks();
    ModalHooks(const ModalHooks&) = delete;
    ModalHooks& operator=(const ModalHooks&) = delete;

    // Runs `action` for windows of class T (or derived).
    template <class T>
    ModalHooks& on(std::function<void(T&)> action)
    {
        hooks_.push_back({[](Form& f) { return dynamic_cast<T*>(&f) != nullptr; },
                          [action = std::move(action)](Form& f) { action(static_cast<T&>(f)); }, 0});
        return *this;
    }
    // Runs `action` for windows whose class name (moc) or object name is `name`.
    ModalHooks& on(const QString& name, std::function<void(Form&)> action);

    // How many modal runs the hooks took, in all.
    int runs() const { return runs_; }

private:
    struct Hook {
        std::function<bool(Form&)> matches;
        std::function<void(Form&)> action;
        int runs;
    };
    bool run(Form& form);

    FailureReporter report_;
    Form::ModalInterceptor previous_;
    std::vector<Hook> hooks_;
    int runs_ = 0;
};

}  // namespace arven::ui::testing
