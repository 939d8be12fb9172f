#pragma once
// The dialog service of a script run: every dialog a window shows is
// claimed by the script's next `answer TEXT => BUTTON` or `expect TEXT` line
// and answered with that button. A dialog nobody claimed, a claim whose text
// is not in the dialog, or a button the dialog does not offer is a failure;
// after a failure every dialog is answered as closing the box would, so the
// windows can be closed.
#include "host/script_parser.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/testing.h"

#include <QTextStream>
#include <functional>
#include <vector>

namespace arven::host {

class ScriptDialogs final : public ui::DialogService {
public:
    // Takes the claim for the dialog now shown off the script (nullptr when
    // the next line is not an answer or expect).
    using ClaimSource = std::function<const ScriptCommand*()>;
    // Reports a failure; `at` is the claim at fault, nullptr when none claimed.
    using FailureSink = std::function<void(const ScriptCommand* at, const QString& reason)>;

    ScriptDialogs(ClaimSource claims, FailureSink fail, QTextStream& echo);
    ~ScriptDialogs() override;  // the previous service again
    ScriptDialogs(const ScriptDialogs&) = delete;
    ScriptDialogs& operator=(const ScriptDialogs&) = delete;

    int show(const ui::DialogRequest& request) override;

    // After a failure: no more claims are taken.
    void stop() { stopped_ = true; }
    const std::vector<ui::testing::DialogRecord>& records() const { return records_; }
    // The dialogs shown so far, one numbered line each.
    QString history() const;

private:
    int answer(ui::testing::DialogRecord record);

    ClaimSource claims_;
    FailureSink fail_;
    QTextStream& echo_;
    ui::DialogService* previous_;
    bool stopped_ = false;
    std::vector<ui::testing::DialogRecord> records_;
};

}  // namespace arven::host
