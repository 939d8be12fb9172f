// The message window: the alert, and in maintenance mode the port, pieces
// and bands it hands over and writes to the session's IN lists on OK, lends
// to the labels' preview, and leaves alone when closed any other way.
#include "forms/message_window.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/os/settings.h"
#include "platform/server/suite_session.h"
#include "platform/ui/application.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "tests/support/plant_copies.h"
#include "tests/support/settings_file.h"
#include "tests/ui/ui_test_support.h"

#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;
using ui::testing::ScriptedDialogs;

// The same role password is given to the suite's plant recipe and to each test's library.
const QString kRole = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");

// Each test gets its own copy of a plant built once per suite, a library logged in as OP1 on that
// copy, and a beep hook that counts beeps. show() opens the window and stores what it hands back
// in the fields below, so the tests can check them after the modal run.
class MessageWindowTest : public ui::testing::WindowTest {
protected:
    // The suite's plant, made once on the engine under test; each test works on its own copy.
    static void SetUpTestSuite()
    {
        ui::testing::WindowTest::SetUpTestSuite();
        // The recipe is named after this source file and has a single login, OP1. The trailing
        // empty braces mean no fill function, so the plant has no extra rows.
        plant_ = new testing_backend::PlantCopies(
            testing_backend::PlantRecipe{QStringLiteral(__FILE__), kRole, {{QStringLiteral("OP1"), QStringLiteral("op1-pass-1"), {1}}}, {}});
    }
    static void TearDownTestSuite()
    {
        delete plant_;
        // Cleared so that TearDown's `if (plant_)` check sees that no plant is left.
        plant_ = nullptr;
    }

    void SetUp() override
    {
        // When the engine is missing, the test is skipped here, before lib is made. This is why
        // TearDown restores the beep hook only when lib exists.
        if (!testing_backend::PlantCopies::available()) GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        // The copy lives in this test's temporary directory, so no test sees another test's
        // writes.
        const QString db = plant_->copy(dir.path());
        lib = std::make_unique<TGlobal_Library>();
        Global_Library = lib.get();
        lib->setRolePassword(kRole);
        // The suite driver is installed on the connection before logIn uses it.
        server::useSuiteDriver(lib->DBXConnection);
        server::logIn(lib->DBXConnection, {db, QStringLiteral("OP1"), QStringLiteral("op1-pass-1"), {}});
        // setBeepHook returns the hook it replaces. TearDown puts that hook back, and until then
        // every system beep only increments beeps.
        previousBeep = ui::setBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        // lib is null only when SetUp skipped before installing the hook, so there is nothing to
        // restore.
        if (lib) ui::setBeepHook(previousBeep);
        lib.reset();
        if (plant_) plant_->drop();
    }

    // Key `chave` of ARVEN.CLAUSULA_IN as text, in insertion order.
    QStringList clause(int chave)
    {
        data::Query q(&lib->DBXConnection);
        // The NVL chain turns each row into one text, whichever column holds the value: NUMERO
        // first, then CARACTER, then DATA as DD/MM/YYYY. For example, a number 7.5 reads back as
        // "7.5" and a character "B" as "B".
        q.setSQL(QStringLiteral("SELECT NVL(TO_CHAR(NUMERO), NVL(CARACTER, TO_CHAR(DATA, 'DD/MM/YYYY'))) V "
                                "FROM ARVEN.CLAUSULA_IN WHERE CHAVE = %1 ORDER BY ROWID")
                     .arg(chave));
        q.open();
        QStringList out;
        // An empty key gives an empty list. This is how the tests show that nothing was written.
        for (; !q.eof(); q.next()) out << q.fieldByName(QStringLiteral("V")).asString();
        return out;
    }

    // Shows the window as the label printing does; `act` runs while it is
    // open. `preview`: the asking window offers the labels' preview.
    int show(bool maintenance, const std::function<void(TF_Mensagem7&)>& act, bool preview = false)
    {
        // The window is built on the stack and configured as the label printing does it. The
        // visible ComboBox1 means a port is asked for, and p_manutencao turns on the piece and
        // band panel.
        TF_Mensagem7 w;
        w.Panel1->setCaption(QStringLiteral("Confirme a impressão"));
        w.ComboBox1->setVisible(true);
        w.p_manutencao = maintenance;
        // The port is stored only when the window calls OnPorta. Tests seed porta with "(none)" to
        // tell "never handed over" apart from "handed over empty".
        w.OnPorta = [this](const QString& p) { porta = p; };
        if (preview)
            w.OnVisualizar = [this](const QString& p) {
                previews << p;
                // The snapshot is taken inside the preview, so it holds what keys 1 and 2 contain
                // while the choices are lent, not after they are given back.
                seenByPreview = {clause(1), clause(2)};
                // The throw comes after the snapshot, so a failed preview still records what it
                // was lent.
                if (previewFails) throw Exception(QStringLiteral("preview failed"));
            };
        // The hooks must be in place before ShowModal. They run `act` on the window once it is up.
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_Mensagem7>([&](TF_Mensagem7& d) { act(d); });
        const int result = w.ShowModal();
        // vConfirmado is read after the modal run returns, while w is still alive.
        confirmed = w.vConfirmado;
        return result;
    }

    // Declared before lib, so it is destroyed after it. It holds the plant copy and the settings
    // files.
    QTemporaryDir dir;
    std::unique_ptr<TGlobal_Library> lib;
    std::function<void()> previousBeep;
    int beeps = 0;
    QString porta;
    QStringList previews;
    std::pair<QStringList, QStringList> seenByPreview;  // keys 1 and 2 while the preview ran
    bool previewFails = false;
    bool confirmed = false;
    // One plant is shared by every test of the suite. It is created in SetUpTestSuite and deleted
    // in TearDownTestSuite.
    static inline testing_backend::PlantCopies* plant_ = nullptr;
};

TEST_F(MessageWindowTest, MaintenanceOkHandsThePortOverAndWritesPiecesAndBands)
{
    // A settings file with no sound setting, so the alert falls back to the system beep.
    ScopedSettingsFile noSound(dir.filePath(QStringLiteral("none.conf")));
    EXPECT_EQ(show(true, [](TF_Mensagem7& d) {
                  EXPECT_TRUE(d.pnlParametros->isVisible());
                  // PRN is the port selected when the window opens.
                  EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("PRN"));
                  d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("LPT1")));
                  // SpeedButton1 is the OK button.
                  d.SpeedButton1->Click();
              }),
              ui::mrOk);
    EXPECT_EQ(beeps, 1);  // no sound file: the system beep
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(porta, QStringLiteral("LPT1"));
    // With every box ticked, the pieces are 1, 2 and 3 and the bands are letter and number pairs.
    // The later cases show that Traserio is 1, PontaAgulha is 2 and Dianteiro is 3.
    EXPECT_EQ(clause(1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(clause(2), (QStringList{"A", "1", "B", "2"}));

    // A second OK replaces the lists rather than adding to them. With only Dianteiro and band B
    // left ticked, keys 1 and 2 hold just 3 and B, 2.
    show(true, [](TF_Mensagem7& d) {
        d.chkTraserio->setChecked(false);
        d.chkPontaAgulha->setChecked(false);
        d.chkBandaA->setChecked(false);
        d.SpeedButton1->Click();
    });
    EXPECT_EQ(clause(1), QStringList{"3"});
    EXPECT_EQ(clause(2), (QStringList{"B", "2"}));
}

TEST_F(MessageWindowTest, AMissingPieceOrBandKeepsTheWindowOpenAndWritesNothing)
{
    ScopedSettingsFile noSound(dir.filePath(QStringLiteral("none.conf")));
    // The two expected texts must appear in this order, one for each refused click below.
    ScriptedDialogs dialogs(gtestReporter());
    dialogs.expect(QStringLiteral("É necessário informar uma das peças para realizar a impressão!"));
    dialogs.expect(QStringLiteral("É necessário informar uma das bandas para realizar a impressão!"));
    show(true, [&](TF_Mensagem7& d) {
        // Unticking all three pieces triggers the first refusal. ModalResult stays mrNone, so the
        // window stays open.
        for (ui::CheckBox* b : {d.chkTraserio, d.chkPontaAgulha, d.chkDianteiro}) b->setChecked(false);
        d.SpeedButton1->Click();
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        // Restoring a piece and unticking both bands triggers the second refusal.
        d.chkDianteiro->setChecked(true);
        d.chkBandaA->setChecked(false);
        d.chkBandaB->setChecked(false);
        d.SpeedButton1->Click();
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        EXPECT_FALSE(d.vConfirmado);
    });
    // The refusals are shown with the information caption.
    EXPECT_EQ(dialogs.records().front().caption, ui::kCaptionInformacao);
    // Neither refused click wrote to the lists or handed the port over.
    EXPECT_TRUE(clause(1).isEmpty());
    EXPECT_TRUE(clause(2).isEmpty());
    EXPECT_TRUE(porta.isEmpty());
}

TEST_F(MessageWindowTest, WithoutMaintenanceNothingIsAskedOrWritten)
{
    ScopedSettingsFile noSound(dir.filePath(QStringLiteral("none.conf")));
    // Counts the statements sent on the connection while the window is open.
    data::TraceRecorder trace(lib->DBXConnection);
    EXPECT_EQ(show(false, [](TF_Mensagem7& d) {
                  EXPECT_FALSE(d.pnlParametros->isVisible());
                  d.SpeedButton1->Click();
              }),
              ui::mrOk);
    EXPECT_TRUE(confirmed);
    // Outside maintenance mode, OK sends no statement at all.
    EXPECT_EQ(trace.count(), 0);
    EXPECT_TRUE(porta.isEmpty());
}

TEST_F(MessageWindowTest, VisualizarIsOfferedOnlyForTheLabelsWithAPreview)
{
    ScopedSettingsFile noSound(dir.filePath(QStringLiteral("none.conf")));
    const struct {
        bool maintenance, portAsked, preview, shown;
    } cases[] = {{true, true, true, true}, {true, true, false, false}, {false, true, true, false}, {true, false, true, false}};
    for (const auto& c : cases) {
        TF_Mensagem7 w;
        w.ComboBox1->setVisible(c.portAsked);
        w.p_manutencao = c.maintenance;
        if (c.preview) w.OnVisualizar = [](const QString&) {};
        // Starts as the opposite of the expected value, so the check fails if the hook never ran.
        bool shown = !c.shown;
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_Mensagem7>([&](TF_Mensagem7& d) {
            shown = d.btnVisualizar->isVisible();
            // Beside OK, not over it.
            if (shown) {
                // The preview button's left edge is at or past OK's right edge.
                EXPECT_GE(d.btnVisualizar->x(), d.SpeedButton1->geometry().right());
            }
        });
        w.ShowModal();
        EXPECT_EQ(shown, c.shown) << c.maintenance << c.portAsked << c.preview;
    }
}

// Visualizar checks as OK and lends the choices to the preview (written
// where the label statement reads them), hands its port to the preview
// instead of confirming, and leaves the window open; afterwards keys 1 and 2
// hold what they held before, whatever kind of value that was. OK writes them.
TEST_F(MessageWindowTest, VisualizarLendsTheChoicesToThePreviewAndOnlyOkWritesThem)
{
    ScopedSettingsFile noSound(dir.filePath(QStringLiteral("none.conf")));
    const struct {
        const char* name;
        std::function<void(TF_Mensagem7&)> choose;
        QString refusal;  // the information shown instead, if any
        QStringList pieces, bands;
        QString port;
    } cases[] = {
        {"all ticked", [](TF_Mensagem7& d) { d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("COM2"))); },
         {}, {"1", "2", "3"}, {"A", "1", "B", "2"}, QStringLiteral("COM2")},
        {"Dianteiro and B",
         [](TF_Mensagem7& d) {
             d.chkTraserio->setChecked(false);
             d.chkPontaAgulha->setChecked(false);
             d.chkBandaA->setChecked(false);
         },
         {}, {"3"}, {"B", "2"}, QStringLiteral("PRN")},
        // No port in the combo: handed over empty, as OK does.
        {"no port chosen", [](TF_Mensagem7& d) { d.ComboBox1->setCurrentIndex(-1); }, {}, {"1", "2", "3"},
         {"A", "1", "B", "2"}, QString()},
        {"no piece",
         [](TF_Mensagem7& d) {
             for (ui::CheckBox* b : {d.chkTraserio, d.chkPontaAgulha, d.chkDianteiro}) b->setChecked(false);
         },
         QStringLiteral("É necessário informar uma das peças para realizar a impressão!"), {}, {}, {}},
        {"no band",
         [](TF_Mensagem7& d) {
             d.chkBandaA->setChecked(false);
             d.chkBandaB->setChecked(false);
         },
         QStringLiteral("É necessário informar uma das bandas para realizar a impressão!"), {}, {}, {}},
    };
    // What an earlier printing (or the graphics window's package list) left.
    const QStringList before1{"7.5", "12"}, before2{"Z", "02/01/2024"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool visualizar : {false, true}) {
            SCOPED_TRACE(visualizar ? "Visualizar" : "OK");
            // Keys 1 and 2 are reset before every pass to mixed kinds of values: numbers, a text
            // and a date. Key 99 is an unrelated list that must never be touched.
            LimpaClausulaIn(1);
            LimpaClausulaIn(2);
            LimpaClausulaIn(99);
            InsereClausulaIn(1, 7.5);
            InsereClausulaIn(1, 12);
            InsereClausulaIn(2, QStringLiteral("Z"));
            InsereClausulaIn(2, QDate(2024, 1, 2));
            InsereClausulaIn(99, 4);
            // The sentinel tells "not handed over" apart from the empty port of the "no port
            // chosen" case.
            porta = QStringLiteral("(none)");
            previews.clear();
            seenByPreview = {};
            ScriptedDialogs dialogs(gtestReporter());
            // A refusal is expected as an information dialog and answered with OK.
            if (!c.refusal.isEmpty()) dialogs.expect(c.refusal, ui::mrOk, ui::DialogType::Information);
            int resultBefore = -1;
            const int result = show(
                true,
                [&](TF_Mensagem7& d) {
                    c.choose(d);
                    (visualizar ? d.btnVisualizar : d.SpeedButton1)->Click();
                    // Read right after the click, before the modal run ends. This shows whether
                    // OK, a refusal or the preview closed the window.
                    resultBefore = d.ModalResult();
                },
                true);
            // Every expected refusal was shown, and no others.
            EXPECT_EQ(dialogs.pending(), 0);
            const bool passed = c.refusal.isEmpty();
            const bool written = passed && !visualizar;
            // Unless OK passed, the lists read back exactly as seeded. For example, key 1 gives
            // "7.5" and "12", so each value kept its kind.
            EXPECT_EQ(clause(1), written ? c.pieces : before1);
            EXPECT_EQ(clause(2), written ? c.bands : before2);
            EXPECT_EQ(clause(99), QStringList{"4"});
            // Only OK confirms and hands the port over; only Visualizar previews.
            EXPECT_EQ(resultBefore, written ? ui::mrOk : ui::mrNone);
            EXPECT_EQ(confirmed, written);
            EXPECT_EQ(porta, written ? c.port : QStringLiteral("(none)"));
            // The preview gets the chosen port only when the checks pass; a refusal previews
            // nothing.
            EXPECT_EQ(previews, passed && visualizar ? QStringList{c.port} : QStringList{});
            if (passed && visualizar) {
                EXPECT_EQ(seenByPreview.first, c.pieces);
                EXPECT_EQ(seenByPreview.second, c.bands);
            }
            // Any run that did not end with OK returns mrCancel.
            EXPECT_EQ(result, written ? ui::mrOk : ui::mrCancel);
        }
    }
}

// The close box and Esc (at the window or in any of its controls, the
// cancel button hidden) are "Cancelar": nothing confirmed, nothing handed
// over, not one statement; a failed preview still gives the lists back.
TEST_F(MessageWindowTest, CloseBoxAndEscCancelAndAFailedPreviewGivesTheListsBack)
{
    ScopedSettingsFile noSound(dir.filePath(QStringLiteral("none.conf")));
    const auto esc = [](QWidget* target) {
        // Focus is set first, so the key press reaches that control rather than the window.
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    };
    const struct {
        const char* name;
        std::function<void(TF_Mensagem7&)> close;
    } cases[] = {
        {"close box", [](TF_Mensagem7& d) { EXPECT_FALSE(d.close()); }},  // refused: the modal run ends it
        {"Esc in the port box", [&](TF_Mensagem7& d) { esc(d.ComboBox1); }},
        {"Esc in a piece box", [&](TF_Mensagem7& d) { esc(d.chkDianteiro); }},
        {"Esc at the window", [&](TF_Mensagem7& d) { esc(&d); }},
    };
    // Known contents, so the end of the test can show that no case changed them.
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    InsereClausulaIn(1, 3);
    InsereClausulaIn(2, QStringLiteral("B"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        porta = QStringLiteral("(none)");
        // A fresh recorder per case, so each close is shown to send no statement.
        data::TraceRecorder trace(lib->DBXConnection);
        int resultInside = -1;
        const int result = show(true, [&](TF_Mensagem7& d) {
            // With the cancel button hidden, Esc and the close box must cancel on their own.
            // ASSERT only leaves the lambda.
            ASSERT_FALSE(d.btnCancelar->isVisible());
            // These changes would be written if the close confirmed.
            d.chkBandaB->setChecked(false);
            d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("LPT1")));
            c.close(d);
            resultInside = d.ModalResult();
        });
        EXPECT_EQ(resultInside, ui::mrCancel);
        EXPECT_EQ(result, ui::mrCancel);
        EXPECT_FALSE(confirmed);
        EXPECT_EQ(porta, QStringLiteral("(none)"));
        EXPECT_EQ(trace.count(), 0);
    }
    EXPECT_EQ(clause(1), QStringList{"3"});
    EXPECT_EQ(clause(2), QStringList{"B"});

    previewFails = true;
    show(true, [](TF_Mensagem7& d) {
        d.chkTraserio->setChecked(false);
        // Calling the handler directly lets EXPECT_THROW catch the preview's exception.
        EXPECT_THROW(d.btnVisualizarClick(), Exception);
    }, true);
    // The preview was lent pieces 2 and 3, because Traserio was unticked.
    EXPECT_EQ(seenByPreview.first, (QStringList{"2", "3"}));
    // After the throw, the lists are back to what they held before the preview.
    EXPECT_EQ(clause(1), QStringList{"3"});
    EXPECT_EQ(clause(2), QStringList{"B"});
}

TEST_F(MessageWindowTest, TheAlertPlaysTheSettingsSoundElseBeeps)
{
    const QString settings = dir.filePath(QStringLiteral("arven.conf"));
    ScopedSettingsFile file(settings);
    const QString wav = dir.filePath(QStringLiteral("erro.wav"));
    // An existing file whose contents are not a sound.
    QFile broken(wav);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a sound");
    broken.close();
    struct Case {
        QString setting;
        int beeps;
    } cases[] = {{QString(), 1}, {dir.filePath(QStringLiteral("missing.wav")), 1}, {wav, 0}};
    for (const Case& c : cases) {
        os::writeSetting(QStringLiteral("sound.error"), c.setting, settings);
        beeps = 0;
        TF_Mensagem7 w;
        w.TocaSomErro();  // a broken file is never an error
        EXPECT_EQ(beeps, c.beeps) << c.setting.toStdString();
        // The player's source is set only in the no-beep case, to the broken file.
        EXPECT_EQ(w.PlayerErro->source().toLocalFile(), c.beeps ? QString() : wav);
    }
}

}  // namespace
}  // namespace arven::testing
