/*
 * Exercises the UI layer's windows and dialogs with the shared window test support. It covers
 * modal runs of a Form and their close query, hooks that act in place of a person inside a modal
 * window, and scripted answers to message boxes. Errors thrown from click handlers are followed to
 * the event loop, where an EAbort shows nothing and other errors show one dialog. The last tests
 * cover the text dump of a window's named components and the date edit, which checks its text when
 * focus leaves and only then runs OnExit.
 */
#include "platform/data/errors.h"
#include "platform/ui/dump.h"
#include "platform/ui/form.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/controls.h"
#include "tests/ui/ui_test_support.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QTimer>

using namespace arven;
using namespace arven::ui;
using namespace arven::ui::testing;

namespace {

class FormTest : public WindowTest {};

// Counts calls of the create and show handlers. allowClose is what its close query answers, so a
// test can refuse a close and permit it later.
class CountingForm : public Form {
public:
    int created = 0;
    int shown = 0;
    bool allowClose = true;
    void FormCreate() override { ++created; }
    void FormShow() override { ++shown; }
    bool CloseQuery() override { return allowClose; }
};

TEST_F(FormTest, ModalRunWaitsInItsOwnLoopUntilAResultIsSetAndTheCloseQueryAgrees)
{
    auto form = Form::create<CountingForm>();
    form->allowClose = false;
    int attempts = 0;
    // First try refused by the close query, second accepted.
    QTimer timer;
    // A 1 ms timer fires inside ShowModal's own loop. The first setModalResult meets a refusing
    // close query, so the run goes on. The second tick permits the close, and the run ends with
    // mrOk after two attempts.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++attempts;
        if (attempts == 2)
            form->allowClose = true;
        form->setModalResult(mrOk);
    });
    timer.start(1);
    const int result = form->ShowModal();
    timer.stop();
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(form->created, 1);
    EXPECT_EQ(form->shown, 1);
    // After the run the form is hidden and no longer modal.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->isModal());
}

TEST_F(FormTest, ModalHookRunsTestCodeAndReturnsTheWindowsResult)
{
    // A hook registered for CountingForm runs in place of user input each time such a form runs
    // modally. gtestReporter turns the hooks' complaints into test failures.
    ModalHooks hooks(gtestReporter());
    hooks.on<CountingForm>([](CountingForm& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.isModal());
        f.setModalResult(mrYes);
    });
    auto form = Form::create<CountingForm>();
    EXPECT_EQ(form->ShowModal(), mrYes);
    // Shown again: the create handler stays once, the show handler runs again.
    EXPECT_EQ(form->ShowModal(), mrYes);
    // The create handler ran once for the object, while the show handler runs once per modal run.
    EXPECT_EQ(form->created, 1);
    EXPECT_EQ(form->shown, 2);
    EXPECT_EQ(hooks.runs(), 2);
}

TEST_F(FormTest, ModalHookLeavingNoResultCountsAsCancelAndUnhookedWindowsAreReported)
{
    QStringList failures;
    // Failures are collected instead of failing the test, so the report about the unhooked window
    // can be checked.
    ModalHooks hooks([&](const QString& m) { failures << m; });
    hooks.on(QStringLiteral("Unrelated"), [](Form&) {});
    hooks.on<CountingForm>([](CountingForm&) {});
    auto counting = Form::create<CountingForm>();
    // The matching hook set no result, which counts as mrCancel and is not a failure. The hook
    // registered under the name Unrelated does not match this form.
    EXPECT_EQ(counting->ShowModal(), mrCancel);
    EXPECT_TRUE(failures.isEmpty());
    Form plain;
    // A plain Form has no hook. Its run also returns mrCancel and is reported exactly once.
    EXPECT_EQ(plain.ShowModal(), mrCancel);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("without a hook")));
}

// A window asked for a second modal run while in its first (a caller
// inside a caller) refuses it: the first run keeps its loop and its result.
TEST_F(FormTest, ASecondModalRunOfAWindowInItsRunIsRefusedAndTheFirstGoesOn)
{
    auto form = Form::create<CountingForm>();
    bool refused = false;
    // The zero-delay timer runs inside the first modal run's loop. There, a second ShowModal on
    // the same form throws Exception with this message, while the outer run stays modal and ends
    // with the mrOk set here.
    QTimer::singleShot(0, form.get(), [&] {
        try {
            form->ShowModal();
        } catch (const Exception& e) {
            refused = e.message() == QLatin1String("Cannot make a visible window modal");
        }
        EXPECT_TRUE(form->isModal());
        form->setModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(refused);
    // The refused run did not call the show handler again.
    EXPECT_EQ(form->shown, 1);
    EXPECT_FALSE(form->isModal());
}

TEST_F(FormTest, CloseOfANonModalWindowObeysTheCloseQuery)
{
    auto form = Form::create<CountingForm>();
    form->Show();
    form->allowClose = false;
    // A refusing close query keeps a shown non-modal window visible.
    form->Close();
    EXPECT_TRUE(form->isVisible());
    form->allowClose = true;
    form->Close();
    EXPECT_FALSE(form->isVisible());
}

class ShowFails : public Form {
public:
    // Throws from the show handler to check that ShowModal passes the error on.
    void FormShow() override { throw EDatabaseError(QStringLiteral("ORA-00942: table or view does not exist")); }
};

TEST_F(FormTest, AnErrorOfTheShowHandlerReachesTheCallerAndShowsNoWindow)
{
    auto form = Form::create<ShowFails>();
    // The error leaves ShowModal to reach the caller, and the window is neither shown nor left
    // modal.
    EXPECT_THROW(form->ShowModal(), EDatabaseError);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->isModal());
}

class DialogTest : public WindowTest {};

TEST_F(DialogTest, MessageBoxFlagsGiveTypeAndButtonsAndTheScriptAnswers)
{
    ScriptedDialogs dialogs(gtestReporter());
    // Expectations are matched in order. Each gives the text, the answer to return and the dialog
    // type; the last gives only its text.
    dialogs.expect(QStringLiteral("Excluir?"), IDNO, DialogType::Confirmation)
        .expect(QStringLiteral("Falhou"), IDOK, DialogType::Error)
        .expect(QStringLiteral("Cuidado"), mrOk, DialogType::Warning)
        .expect(QStringLiteral("Pronto"));
    // MB_YESNO gives Yes and No buttons and MB_ICONQUESTION the confirmation type. The caption
    // constant becomes the decorated caption checked below.
    EXPECT_EQ(MessageBox(QStringLiteral("Excluir?"), kCaptionConfirmacao, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(QStringLiteral("Falhou"), kCaptionErro, MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageDlg(QStringLiteral("Cuidado"), DialogType::Warning, mbOK), mrOk);
    ShowMessage(QStringLiteral("Pronto"));
    const auto& r = dialogs.records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].caption, QStringLiteral(".:: Confirmação ::."));
    EXPECT_EQ(r[0].buttons, mbYes | mbNo);
    EXPECT_EQ(r[1].caption, QStringLiteral(".:: Erro ::."));
    EXPECT_EQ(r[2].kind, DialogKind::MessageDlg);
    // MessageDlg of a warning gets the plain caption Aviso.
    EXPECT_EQ(r[2].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(r[3].kind, DialogKind::ShowMessage);
}

TEST_F(DialogTest, ScriptReportsUnexpectedMismatchedAndMissingDialogs)
{
    QStringList failures;
    {
        ScriptedDialogs dialogs([&](const QString& m) { failures << m; });
        dialogs.expect(QStringLiteral("Primeiro"), mrOk, DialogType::Warning).expect(QStringLiteral("Nunca"));
        // Right text, wrong type.
        MessageDlg(QStringLiteral("Primeiro"), DialogType::Error, mbOK);
        // Wrong text.
        MessageDlg(QStringLiteral("Outro"), DialogType::Warning, mbOK);
        // Nothing left in the script: a Yes/No box answers No.
        EXPECT_EQ(MessageBox(QStringLiteral("Sobrando"), kCaptionAtencao, MB_YESNO), IDNO);
    }
    // Three failures, one per call. The first is the right text with a wrong type, and the second
    // is the text Outro reported against Nunca, the next expected dialog. The third is a dialog
    // past the end of the script.
    ASSERT_EQ(failures.size(), 3);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Expected a warning")));
    EXPECT_TRUE(failures[1].contains(QStringLiteral("Expected dialog \"Nunca\"")));
    EXPECT_TRUE(failures[2].contains(QStringLiteral("Unexpected dialog")));
}

TEST_F(DialogTest, ErrorsReachingTheEventLoopAreShownOnceAndAnAbortShowsNothing)
{
    ScriptedDialogs dialogs(gtestReporter());
    Form form;
    auto* refuse = new SpeedButton(&form, QStringLiteral("B_Recusa"), QStringLiteral("&Recusa"));
    refuse->OnClick = [] { throw EAbort(); };
    auto* fail = new SpeedButton(&form, QStringLiteral("B_Falha"), QStringLiteral("&Falha"));
    fail->OnClick = [] { throw EDatabaseError(QStringLiteral("ORA-00001: unique constraint violated")); };

    // click() goes through Qt as a press would, so the thrown error reaches the event loop's
    // handling. An EAbort there shows nothing.
    refuse->click();
    EXPECT_TRUE(dialogs.records().empty());

    dialogs.expect(QStringLiteral("ORA-00001: unique constraint violated"), mrOk, DialogType::Error);
    fail->click();
    ASSERT_EQ(dialogs.records().size(), 1u);
    // Any other error is shown once, as an Exception dialog carrying its message.
    EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Exception);
}

TEST_F(DialogTest, HandlerCallingAnotherButtonLetsTheErrorTravelToTheOuterHandlerOnly)
{
    ScriptedDialogs dialogs(gtestReporter());
    Form form;
    auto* inner = new SpeedButton(&form, QStringLiteral("B_Inner"));
    inner->OnClick = [] { throw Exception(QStringLiteral("falha interna")); };
    auto* outer = new SpeedButton(&form, QStringLiteral("B_Outer"));
    bool after = false;
    outer->OnClick = [&] {
        // The inner handler's error propagates out through the outer handler, so the line after
        // Click() never runs. The error is shown once, not once per handler.
        inner->Click();
        after = true;
    };
    dialogs.expect(QStringLiteral("falha interna"));
    outer->click();
    EXPECT_FALSE(after);
    EXPECT_EQ(dialogs.records().size(), 1u);
}

TEST_F(FormTest, DumpListsNamedComponentsWithTextAndState)
{
    Form form;
    form.setCaption(QStringLiteral("Janela"));
    form.setObjectName(QStringLiteral("F_Teste"));
    auto* b = new SpeedButton(&form, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
    b->setEnabled(false);
    auto* e = new Edit(&form, QStringLiteral("Edit1"));
    e->setText(QStringLiteral("abc"));
    e->setVisible(false);
    new QWidget(&form);  // unnamed: not listed
    // One line per named component, the form first: name, class, text, own visibility and enabled
    // state. The form was never shown and reads hidden, while its button still reads visible. The
    // unnamed widget is left out.
    EXPECT_EQ(dumpWindow(form), QStringLiteral("F_Teste: Form \"Janela\" hidden enabled\n"
                                               "B_Novo: SpeedButton \"&Novo\" visible disabled\n"
                                               "Edit1: Edit \"abc\" hidden enabled\n"));
}

TEST_F(FormTest, DateEditReadsOnlyCompleteValidDates)
{
    Form form;
    DateEdit d(&form, QStringLiteral("cxDateEditDataAbate"));
    d.setDate(QDate(2024, 3, 5));
    // The text is day/month/year with leading zeros.
    EXPECT_EQ(d.text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(d.Date(), QDate(2024, 3, 5));
    d.setText(QStringLiteral("31/02/2024"));
    // 31/02 is not a date, so Date() is invalid rather than rolled into March.
    EXPECT_FALSE(d.Date().isValid());
    d.Clear();
    EXPECT_FALSE(d.Date().isValid());
}

// Leaving the date edit with an impossible date warns, brings back the date
// it held and runs no exit event; a real date is taken and runs it.
TEST_F(FormTest, DateEditRefusesAnImpossibleDateWhenLeft)
{
    Form form;
    DateEdit d(&form, QStringLiteral("cxDateEditDataAbate"));
    int exits = 0;
    QDate seenByExit;
    d.OnExit = [&] {
        ++exits;
        seenByExit = d.Date();
    };
    // Sends a tab focus-out straight to the edit, as leaving it with the keyboard would.
    auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&d, &out);
    };
    // The date held before the cases. A refused text returns the edit to the last date it took.
    d.setDate(QDate(2026, 2, 14));
    const struct {
        const char* typed;
        bool refused;
        QDate after;
    } cases[] = {
        {"31/02/2026", true, QDate(2026, 2, 14)},
        {"abc", true, QDate(2026, 2, 14)},         // the mask leaves nothing of it
        {"12/1", true, QDate(2026, 2, 14)},        // incomplete
        {"", true, QDate(2026, 2, 14)},            // erased
        {"29/02/2024", false, QDate(2024, 2, 29)},
        {"00/00/0000", true, QDate(2024, 2, 29)},  // back to the date taken last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        exits = 0;
        // A new script is built per case. A refused case expects one warning and an accepted case
        // expects none, so any extra dialog fails the test.
        ScriptedDialogs dialogs(gtestReporter());
        if (c.refused) dialogs.expect(QStringLiteral("Data inválida!"), mrOk, DialogType::Warning);
        d.setText(QString::fromLatin1(c.typed));
        leave();
        EXPECT_EQ(d.Date(), c.after);
        EXPECT_EQ(exits, c.refused ? 0 : 1);
        // A refusal shows the Data inválida! warning with the advertência caption and only an OK
        // button.
        if (c.refused) {
            ASSERT_EQ(dialogs.records().size(), 1u);
            EXPECT_EQ(dialogs.records()[0].caption, kCaptionAdvertencia);
            EXPECT_EQ(dialogs.records()[0].buttons, mbOK);
        } else {
            // On success OnExit already sees the new date.
            EXPECT_EQ(seenByExit, c.after);
        }
    }

    // An edit holding no date may be left blank.
    d.Clear();
    exits = 0;
    // No dialog is scripted: with no date held, leaving the empty edit is allowed and OnExit runs.
    ScriptedDialogs none(gtestReporter());
    leave();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(d.Date().isValid());
}

TEST_F(FormTest, ExitRunsWhenFocusMovesOnNotWhenAnotherWindowOrPopupTakesIt)
{
    Form form;
    Edit e(&form, QStringLiteral("edtCodigo"));
    DateEdit d(&form, QStringLiteral("cxDateEditDataAbate"));
    int exits = 0;
    e.OnExit = [&] { ++exits; };
    d.OnExit = [&] { ++exits; };
    struct Case {
        Qt::FocusReason reason;
        int exits;
    };
    // Focus moving on within the window, by tab, mouse or other means, runs OnExit. A change of
    // active window or a popup taking focus does not, for the plain edit and the date edit alike.
    const Case cases[] = {{Qt::TabFocusReason, 1}, {Qt::MouseFocusReason, 1}, {Qt::OtherFocusReason, 1},
                          {Qt::ActiveWindowFocusReason, 0}, {Qt::PopupFocusReason, 0}};
    for (const Case& c : cases) {
        for (QWidget* w : {static_cast<QWidget*>(&e), static_cast<QWidget*>(&d)}) {
            exits = 0;
            QFocusEvent out(QEvent::FocusOut, c.reason);
            QCoreApplication::sendEvent(w, &out);
            EXPECT_EQ(exits, c.exits) << w->objectName().toStdString() << " reason " << c.reason;
        }
    }
}

}  // namespace
