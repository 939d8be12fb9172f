/*
 * Stands in as the program's dialog service during a script run: each dialog is matched against
 * the claim the script hands over next, answered with the claimed button, and logged to the echo
 * stream and the record list. A missing or mismatched claim reports one failure and stops
 * claiming. The constructor installs the service and the destructor puts the previous one back.
 */
#include "host/script_dialogs.h"

#include "host/script_keys.h"

namespace arven::host {

namespace {

// What closing the box without choosing answers.
int closedAnswer(ui::DialogButtons buttons)
{
    // Cancel wins over No, and No wins over OK, so a Yes/No box that is closed answers mrNo.
    return (buttons & ui::mbCancel) ? ui::mrCancel : (buttons & ui::mbNo) ? ui::mrNo : ui::mrOk;
}

QString buttonOf(int result)
{
    // Maps a modal result back to the first button name that gives it; a result that no name gives
    // is printed as its number.
    for (const char* name : {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All"}) {
        const auto b = scriptButtonNamed(QLatin1String(name));
        if (b && b->result == result) return QLatin1String(name);
    }
    return QString::number(result);
}

}  // namespace

ScriptDialogs::ScriptDialogs(ClaimSource claims, FailureSink fail, QTextStream& echo)
    : claims_(std::move(claims)), fail_(std::move(fail)), echo_(echo), previous_(ui::setDialogService(this))
{
}

ScriptDialogs::~ScriptDialogs()
{
    ui::setDialogService(previous_);
}

int ScriptDialogs::answer(ui::testing::DialogRecord record)
{
    records_.push_back(record);
    echo_ << "dialog: " << ui::testing::describe(record) << " => " << buttonOf(record.answer) << "\n";
    echo_.flush();
    return record.answer;
}

int ScriptDialogs::show(const ui::DialogRequest& r)
{
    ui::testing::DialogRecord rec{r.kind, r.type, r.text, r.caption, r.buttons, closedAnswer(r.buttons)};
    // After a failure or stop(), no claim is taken, so the windows being closed are not held up.
    if (stopped_) return answer(rec);
    const ScriptCommand* claim = claims_();
    const QString shown = ui::testing::describe(rec);
    if (!claim) {
        stopped_ = true;
        answer(rec);
        fail_(nullptr, QStringLiteral("a dialog no answer or expect claimed: ") + shown);
        return rec.answer;
    }
    const QString& text = claim->args.value(0);
    QString wrong;
    int result = ui::mrOk;
    // Only the dialog's text is matched, as a substring; kind, caption and type are not compared.
    if (!r.text.contains(text)) {
        wrong = QStringLiteral("the dialog shown does not contain \"%1\": %2").arg(text, shown);
    } else if (claim->name == QLatin1String("expect")) {
        // expect accepts only a box whose sole button is OK, which is then answered mrOk.
        if (r.buttons != ui::mbOK)
            wrong = QStringLiteral("the dialog has the buttons %1, not only OK: %2")
                        .arg(scriptButtonNames(r.buttons), shown);
    } else {
        const auto b = scriptButtonNamed(claim->args.value(1));
        if (!b || !(r.buttons & b->button))
            wrong = QStringLiteral("the dialog has no button %1 (it has %2): %3")
                        .arg(claim->args.value(1), scriptButtonNames(r.buttons), shown);
        else
            result = b->result;
    }
    // On a mismatch the claim is still used up, and the dialog gets the closing answer.
    if (!wrong.isEmpty()) {
        stopped_ = true;
        answer(rec);
        fail_(claim, wrong);
        return rec.answer;
    }
    rec.answer = result;
    return answer(rec);
}

QString ScriptDialogs::history() const
{
    QString out;
    int n = 0;
    for (const auto& r : records_)
        out += QStringLiteral("  %1. %2 => %3\n").arg(++n).arg(ui::testing::describe(r), buttonOf(r.answer));
    return out;
}

}  // namespace arven::host
