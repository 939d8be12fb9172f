// The lookup button with its return edit and description label, driven as
// the operator uses them.
#include "components/lookup_button.h"
#include "components/db_edit.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "search/lookup_search_dialog.h"
#include "tests/search/lookup_fixture.h"

#include <QKeyEvent>
#include <QTest>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;
using ui::testing::ScriptedDialogs;

// An edit with its own key handling, to see the order of handlers.
class RecordingEdit : public ui::Edit {
public:
    using ui::Edit::Edit;
    // Null by default, so other tests record nothing from key presses.
    QStringList* log = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // F3 is logged before the base handler runs, which lets the F3 test show this handler runs
        // before the dialog opens.
        if (log && e->key() == Qt::Key_F3)
            *log << "edit";
        ui::Edit::keyPressEvent(e);
    }
};

class LookupButtonTest : public LookupDbTest {
protected:
    void SetUp() override
    {
        LookupDbTest::SetUp();
        if (IsSkipped()) return;
        window = std::make_unique<ui::Form>();
        edit = new RecordingEdit(window.get(), QStringLiteral("edtMotivo"));
        label = new ui::Label(window.get(), QStringLiteral("lblMotivo"));
        other = new ui::Edit(window.get(), QStringLiteral("edtOutro"));
        button = new TavPesquisa(window.get(), QStringLiteral("avPesquisa2"));
        edit->move(0, 0);
        other->move(0, 40);
        // Column 1 of the statement feeds the edit and column 2 the label; the tests show the edit
        // receiving the code and the label the description.
        LookupButtonOptions& o = button->PalvorinOptions();
        o.setConnection(conn.get());
        o.setSQL(kReasonSql);
        o.setResult(1);
        o.setResultDesc(2);
        o.setDescription(label);
        o.setReturn(edit);
    }

    std::unique_ptr<ui::Form> window;
    RecordingEdit* edit;
    ui::Label* label;
    ui::Edit* other;
    TavPesquisa* button;
};

TEST_F(LookupButtonTest, DefaultsOfTheOptions)
{
    // A fresh options object, so the defaults are not affected by the fixture's settings; only
    // autoRaise is read from the fixture's button.
    LookupButtonOptions o;
    EXPECT_FALSE(o.Active());
    EXPECT_EQ(o.PacketRecords(), -1);
    EXPECT_EQ(o.MsgNotFound(), QStringLiteral("...Não Encontrado"));
    EXPECT_EQ(o.Result(), 0);
    EXPECT_EQ(o.Default(), 1);
    EXPECT_EQ(o.Operator(), TOperador::Contendo);
    EXPECT_EQ(o.Width(), 468);
    EXPECT_TRUE(o.PesquisaBanco);
    EXPECT_TRUE(button->autoRaise());
}

TEST_F(LookupButtonTest, LeavingTheEditLooksTheCodeUp)
{
    int ownExits = 0;
    // Letting go of the edit and attaching it again after OnExit is set makes the button wrap that
    // handler, so the edit's own exit still runs once per lookup.
    button->PalvorinOptions().setReturn(nullptr);
    edit->OnExit = [&] { ++ownExits; };
    button->PalvorinOptions().setReturn(edit);  // hooks over the edit's own handler
    window->show();
    QApplication::setActiveWindow(window.get());
    ScriptedDialogs dialogs(gtestReporter());

    edit->setText(QStringLiteral("DAV"));
    edit->OnExit();
    EXPECT_EQ(label->text(), "D'AVILA");
    EXPECT_EQ(ownExits, 1);

    dialogs.expect(QStringLiteral("...Não Encontrado"), ui::mrOk, ui::DialogType::Error);
    other->setFocus();
    // Quotes and OR in the text are searched as a plain value, so nothing matches: the error
    // dialog appears, the label shows the message and focus returns to the edit.
    edit->setText(QStringLiteral("XYZ' OR '1'='1"));
    edit->OnExit();
    EXPECT_EQ(label->text(), "...Não Encontrado");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(ownExits, 3);  // leaving for `other` with DAV was an exit too

    // Empty: nothing is sent and the edit's own handler does not run.
    data::TraceRecorder trace(*conn);
    // An empty edit sends no statement and skips the edit's own handler, so ownExits stays at 3.
    edit->clear();
    edit->OnExit();
    EXPECT_TRUE(trace.entries().empty());
    EXPECT_EQ(ownExits, 3);
}

TEST_F(LookupButtonTest, NumberCodeIsComparedAsANumber)
{
    auto& o = button->PalvorinOptions();
    // COD is numeric in this table, and typed "112" still finds its row.
    o.setSQL({QStringLiteral("SELECT COD \"Código\", NOME \"Nome\" FROM CODIGO_TESTE")});
    edit->setText(QStringLiteral("112"));
    edit->OnExit();
    EXPECT_EQ(label->text(), "CENTO E DOZE");
}

TEST_F(LookupButtonTest, PickingWritesCodeAndDescriptionThenOnClickRuns)
{
    QStringList log;
    // OnParam runs before the dialog opens and OnClick after it closes, as the expected log order
    // shows.
    button->OnParam = [&](QObject*) { log << "param"; };
    button->OnClick = [&] { log << "click"; };
    ModalHooks hooks(gtestReporter());
    hooks.on<TF_PesquisaGlobal_av>([&](TF_PesquisaGlobal_av& d) {
        log << "dialog";
        EXPECT_EQ(d.width(), 468);
        EXPECT_EQ(d.ComboBox1->ItemIndex(), 0);
        EXPECT_EQ(d.ComboBox2->Text(), "Contendo");
        // The second column is chosen and "frat" typed; OK writes that row's code to the edit and
        // its description to the label.
        d.ComboBox1->setItemIndex(1);
        d.Word_Search->setText(QStringLiteral("frat"));
        d.B_OK->Click();
    });
    // The Qt click path also opens the dialog, not only Click().
    button->click();  // as the operator does
    EXPECT_EQ(edit->text(), "FRA");
    EXPECT_EQ(label->text(), "FRATURA -- OSSO");
    EXPECT_EQ(log, (QStringList{"param", "dialog", "click"}));
    EXPECT_TRUE(button->PalvorinOptions().PesquisaBanco);
}

TEST_F(LookupButtonTest, CancelChangesNothingButOnClickStillRuns)
{
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    edit->setText(QStringLiteral("ABC"));
    label->setText(QStringLiteral("antes"));
    ModalHooks hooks(gtestReporter());
    // Cancel leaves the edit and label as they were, yet OnClick still runs once.
    hooks.on<TF_PesquisaGlobal_av>([](TF_PesquisaGlobal_av& d) { d.B_Cancela->Click(); });
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text(), "ABC");
    EXPECT_EQ(label->text(), "antes");
}

TEST_F(LookupButtonTest, F3InTheEditOpensTheDialogAfterTheEditsOwnHandler)
{
    QStringList log;
    edit->log = &log;
    ModalHooks hooks(gtestReporter());
    hooks.on<TF_PesquisaGlobal_av>([&](TF_PesquisaGlobal_av& d) {
        log << "dialog";
        d.B_Cancela->Click();
    });
    // The key goes through the edit's own key handling first; the dialog opens after it.
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(log, (QStringList{"edit", "dialog"}));
}

TEST_F(LookupButtonTest, DataAwareEditReceivesTheValueAsItIs)
{
    data::Query q(conn.get());
    data::Provider p(&q);
    data::ClientDataSet cds;
    cds.setProvider(&p);
    q.setSQL(QStringLiteral("SELECT NOME, COD FROM CODIGO_TESTE WHERE COD = 7"));
    p.setTableName(QStringLiteral("CODIGO_TESTE"));
    cds.open();
    data::DataSource ds(&cds);
    auto bound = std::make_unique<DBEdit>(window.get(), QStringLiteral("edtCod"));
    bound->setDataSource(&ds);
    bound->setDataField(QStringLiteral("COD"));
    auto& o = button->PalvorinOptions();
    o.setSQL({QStringLiteral("SELECT COD \"Código\", NOME \"Nome\" FROM CODIGO_TESTE")});
    o.setReturn(bound.get());
    ModalHooks hooks(gtestReporter());
    hooks.on<TF_PesquisaGlobal_av>([](TF_PesquisaGlobal_av& d) {
        d.Word_Search->setText(QStringLiteral("112"));
        d.B_OK->Click();
    });
    button->Click();
    // Picking puts the bound dataset into edit and stores the code in the field's own type rather
    // than as the typed text.
    EXPECT_EQ(cds.state(), data::DataSetState::Edit);
    const QVariant v = cds.fieldByName(QStringLiteral("COD")).value();
    EXPECT_TRUE(v.typeId() != QMetaType::QString) << v.typeName();
    EXPECT_EQ(v.toInt(), 112);
    EXPECT_EQ(label->text(), "CENTO E DOZE");
}

TEST(LookupParameters, SubstitutionByType)
{
    LookupButtonOptions o;
    o.setSQL({QStringLiteral("SELECT * FROM T WHERE COD = :COD AND NOME = :nome AND D = :DIA AND X = :Q"),
              QStringLiteral("AND H = :H AND COD2 = :COD")});
    // Five parameters: COD, NOME, DIA, Q and H. The second :COD adds none, and :nome is found
    // under NOME.
    ASSERT_EQ(o.Params().count(), 5);  // COD once: a name already taken
    o.Params().paramByName(QStringLiteral("COD")).setAsInteger(42);
    o.Params().paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("O'Brien"));
    o.Params().paramByName(QStringLiteral("DIA")).setAsDate(QDate(2000, 1, 1));
    // 2.5 is written as 2, rounding halves to even.
    o.Params().paramByName(QStringLiteral("H")).setAsFloat(2.5);  // halves to even
    // Q never got a type: its marker stays; COD's second marker stays too.
    EXPECT_EQ(o.SubstituiParametros(o.SQLText()),
              QStringLiteral("SELECT * FROM T WHERE COD = 42 AND NOME = 'O''Brien' AND D = 36526 AND X = :Q\n"
                             "AND H = 2 AND COD2 = :COD\n"));

    // :A is found first, and it hits the start of :AB.
    o.setSQL({QStringLiteral("WHERE X = :AB AND Y = :A")});
    ASSERT_EQ(o.Params().count(), 2);
    EXPECT_EQ(o.Params()[0].name(), "AB");
    o.Params()[1].setAsInteger(1);
    // Parameter A is substituted at the first ":A" in the text, which is the start of ":AB",
    // giving 1B, while the real ":A" stays.
    EXPECT_EQ(o.SubstituiParametros(o.SQLText()), QStringLiteral("WHERE X = 1B AND Y = :A\n"));
}

// Values the substitution must write exactly, or leave alone.
TEST(LookupParameters, WholeNumbersExactlyAndATimeAlone)
{
    struct Case {
        const char* name;
        data::FieldType type;
        QVariant value;
        const char* expected;
    };
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so it checks exact
    // writing; 3.5 rounds to 4, a time alone keeps its marker, and the date-time at 13:00 gives
    // 36527, one above the bare date 36526 of the test before.
    const Case cases[] = {
        {"big integer", data::FieldType::Largeint, QVariant::fromValue<qint64>(9007199254740993LL),
         "X = 9007199254740993\n"},
        {"negative", data::FieldType::Integer, QVariant::fromValue<qint64>(-7), "X = -7\n"},
        {"half to even", data::FieldType::BCD, QVariant(3.5), "X = 4\n"},
        {"time alone", data::FieldType::Time, QVariant(QDateTime(QDate(2000, 1, 1), QTime(13, 0))), "X = :P\n"},
        {"date-time", data::FieldType::DateTime, QVariant(QDateTime(QDate(2000, 1, 1), QTime(13, 0))),
         "X = 36527\n"},
    };
    for (const Case& c : cases) {
        // Each case's name appears in its failure messages.
        SCOPED_TRACE(c.name);
        LookupButtonOptions o;
        o.setSQL({QStringLiteral("X = :P")});
        o.Params()[0].setDataType(c.type);
        o.Params()[0].setValue(c.value);
        EXPECT_EQ(o.SubstituiParametros(o.SQLText()), QString::fromUtf8(c.expected));
    }
}

TEST_F(LookupButtonTest, LongCodeIsLookedUpExactly)
{
    conn->execSQL(QStringLiteral("CREATE TABLE CODIGO_LONGO (COD NUMBER(19), NOME VARCHAR2(30))"));
    // The two codes differ only above 2^53 and would be equal as doubles; finding IMPAR shows the
    // lookup compares them exactly.
    conn->execSQL(QStringLiteral("INSERT INTO CODIGO_LONGO VALUES (9007199254740992, 'PAR')"));
    conn->execSQL(QStringLiteral("INSERT INTO CODIGO_LONGO VALUES (9007199254740993, 'IMPAR')"));
    button->PalvorinOptions().setSQL({QStringLiteral("SELECT COD \"Código\", NOME \"Nome\" FROM CODIGO_LONGO")});
    edit->setText(QStringLiteral("9007199254740993"));
    edit->OnExit();
    EXPECT_EQ(label->text(), "IMPAR");
}

TEST_F(LookupButtonTest, ActiveRunsTheStatementOnceAndResets)
{
    ScriptedDialogs dialogs(gtestReporter());
    dialogs.expect(QStringLiteral("SQL Executado com Sucesso !"), ui::mrOk, ui::DialogType::Information);
    // Setting Active runs the statement once, shows the success message, and Active reads false
    // again afterwards.
    button->PalvorinOptions().setActive(true);
    EXPECT_FALSE(button->PalvorinOptions().Active());
    button->PalvorinOptions().setSQL({QStringLiteral("SELECT NADA FROM TABELA_QUE_NAO_EXISTE")});
    // A failing statement throws, and Active also ends as false.
    EXPECT_THROW(button->PalvorinOptions().setActive(true), EDatabaseError);
    EXPECT_FALSE(button->PalvorinOptions().Active());
}

}  // namespace
}  // namespace arven::testing
