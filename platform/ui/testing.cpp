/*
 * Implements the test doubles. ScriptedDialogs installs itself as the dialog service for its
 * lifetime, records each dialog and answers it from a queue of expected steps. ModalHooks installs
 * a modal interceptor that hands each modal form to the first hook that matches it. Both restore
 * the previous service or interceptor in their destructors, so they nest in stack order. Both send
 * every mismatch to the test's reporter and do not throw.
 */
#include "platform/ui/testing.h"

namespace arven::ui::testing {

QString describe(const DialogRecord& r)
{
    return QStringLiteral("%1 (%2, caption \"%3\"): \"%4\"")
        .arg(dialogKindName(r.kind), dialogTypeName(r.type), r.caption, r.text);
}

ScriptedDialogs::ScriptedDialogs(FailureReporter report)
    : report_(std::move(report)), previous_(setDialogService(this))
{
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Each step left in the script is reported, and a step from expectAny shows as <any>.
    setDialogService(previous_);
    for (const Step& s : script_)
        report_(QStringLiteral("Expected dialog not shown: \"%1\"").arg(s.text.value_or(QStringLiteral("<any>"))));
}

ScriptedDialogs& ScriptedDialogs::expect(const QString& text, int answer, std::optional<DialogType> type)
{
    script_.push_back({text, type, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectAny(int answer)
{
    script_.push_back({std::nullopt, std::nullopt, answer});
    return *this;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& r : records_)
        out << r.text;
    return out;
}

int ScriptedDialogs::show(const DialogRequest& request)
{
    DialogRecord rec{request.kind, request.type, request.text, request.caption, request.buttons, mrCancel};
    if (script_.empty()) {
        // Answer as an operator closing the box would, and let the test fail.
        rec.answer = (request.buttons & mbCancel) ? mrCancel : (request.buttons & mbNo) ? mrNo : mrOk;
        records_.push_back(rec);
        report_(QStringLiteral("Unexpected dialog: ") + describe(rec));
        return rec.answer;
    }
    // The step is used up and its answer given even on a mismatch, so later steps stay in order.
    // The text is checked first, and the type only when the text matched.
    Step step = script_.front();
    script_.pop_front();
    rec.answer = step.answer;
    records_.push_back(rec);
    if (step.text && *step.text != request.text)
        report_(QStringLiteral("Expected dialog \"%1\", shown: %2").arg(*step.text, describe(rec)));
    else if (step.type && *step.type != request.type)
        report_(QStringLiteral("Expected a %1 dialog, shown: %2").arg(dialogTypeName(*step.type), describe(rec)));
    return rec.answer;
}

ModalHooks::ModalHooks(FailureReporter report)
    : report_(std::move(report)), previous_(Form::setModalInterceptor([this](Form& f) { return run(f); }))
{
}

ModalHooks::~ModalHooks()
{
    Form::setModalInterceptor(std::move(previous_));
}

ModalHooks& ModalHooks::on(const QString& name, std::function<void(Form&)> action)
{
    hooks_.push_back({[name](Form& f) {
                          // Matches the class name without its namespace (the part after the last
                          // "::") or the object name.
                          return QString::fromLatin1(f.metaObject()->className()).section(QStringLiteral("::"), -1) == name ||
                                 f.objectName() == name;
                      },
                      std::move(action), 0});
    return *this;
}

bool ModalHooks::run(Form& form)
{
    // Hooks are tried in the order added; only the first match runs.
    for (Hook& h : hooks_) {
        if (h.matches(form)) {
            ++h.runs;
            ++runs_;
            h.action(form);
            return true;
        }
    }
    report_(QStringLiteral("Modal window without a hook: %1 \"%2\"")
                .arg(QString::fromLatin1(form.metaObject()->className()), form.Caption()));
    // An unmatched window gets mrCancel, and true is returned here too, so no modal run waits for
    // an operator.
    form.setModalResult(mrCancel);
    return true;
}

}  // namespace arven::ui::testing
