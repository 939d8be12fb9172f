// The validating data edit: the CPF and CNPJ rules, the numeric typing
// filter, the check on leaving, and the edit as the lookup button's target.
#include "components/lookup_button.h"
#include "components/validating_db_edit.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/os/number_format.h"
#include "search/lookup_search_dialog.h"
#include "tests/search/lookup_fixture.h"

#include <QFocusEvent>
#include <QTest>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;
using ui::testing::ScriptedDialogs;

// Each text goes through both checks, so one table covers both rules. Text with no digits at all
// passes whenever every separator in it is accepted by the rule: " .-" passes both, while "./-"
// passes only the CNPJ check, because the slash is a CNPJ separator and not a CPF one.
TEST(TaxpayerNumbers, CheckDigitRules)
{
    struct Case {
        const char* text;
        bool cpf, cnpj;
    } cases[] = {
        {"123.456.789-09", true, false},
        {"12345678909", true, false},
        {"123 456 789 09", true, false},
        {"123.456.789-08", false, false},
        {"123/456.789-09", false, false},   // a slash is not a CPF separator
        {"111.111.111-11", true, false},    // repeated digits get no special treatment
        {"000.000.000-00", true, false},
        {"1234567890", false, false},       // ten digits
        {"11.222.333/0001-81", false, true},
        {"11222333000181", false, true},
        {"11.222.333/0001-82", false, false},
        {"11.222.333/0001-8A", false, false},
        {"11.111.111/1111-11", false, false},
        {"00.000.000/0000-00", false, true},
        {"112223330001811", false, false},  // fifteen digits
        {"", true, true},
        {" .-", true, true},
        {"./-", false, true},
        {"12a", false, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ValidaCPF(text), c.cpf) << c.text;
        EXPECT_EQ(ValidaCNPJ(text), c.cnpj) << c.text;
    }
    // Every CPF of one repeated digit passes; of the CNPJs only zeros.
    for (char d = '0'; d <= '9'; ++d) {
        EXPECT_TRUE(ValidaCPF(QString(11, QLatin1Char(d)))) << d;
        EXPECT_EQ(ValidaCNPJ(QString(14, QLatin1Char(d))), d == '0') << d;
    }
}

// The source turns Validate on, so reading false on the target shows that Assign leaves Validate
// at the target's own default.
TEST(ValidatingEditOptions, AssignCopiesTypeAndNumberButNotValidate)
{
    ValidatingEditOptions from, to;
    from.setTypes(TTipo::Cnpj);
    from.setNumber(true);
    from.setValidate(true);
    to.Assign(from);
    EXPECT_EQ(to.Types(), TTipo::Cnpj);
    EXPECT_TRUE(to.Number());
    EXPECT_FALSE(to.Validate());
}

// Builds a form whose data edit is bound to NOME of a client dataset opened on the single row COD
// = 7 of CODIGO_TESTE, next to a second plain edit.
class ValidatingEditTest : public LookupDbTest {
protected:
    void SetUp() override
    {
        LookupDbTest::SetUp();
        // When the base fixture skips, nothing below is built and `edit` stays unset, so the tests
        // must not run.
        if (IsSkipped()) return;
        // Comma decimal separator and full-stop thousands separator; TearDown puts back the
        // previous format.
        previousFormat = os::setNumberFormat({QLatin1Char(','), QLatin1Char('.')});
        q = std::make_unique<data::Query>(conn.get());
        p = std::make_unique<data::Provider>(q.get());
        q->setSQL(QStringLiteral("SELECT NOME, COD FROM CODIGO_TESTE WHERE COD = 7"));
        p->setTableName(QStringLiteral("CODIGO_TESTE"));
        cds.setProvider(p.get());
        cds.open();
        ds = std::make_unique<data::DataSource>(&cds);
        window = std::make_unique<ui::Form>();
        edit = new TavDBEdit(window.get(), QStringLiteral("edtDocumento"));
        edit->setDataSource(ds.get());
        edit->setDataField(QStringLiteral("NOME"));
        other = new ui::Edit(window.get(), QStringLiteral("edtOutro"));
        other->move(0, 40);
    }
    void TearDown() override { os::setNumberFormat(previousFormat); }

    // Delivers a tab focus-out straight to the edit without moving the real focus, so a check on
    // leaving can take the focus back and leave the text selected.
    void leave()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    os::NumberFormat previousFormat;
    std::unique_ptr<data::Query> q;
    std::unique_ptr<data::Provider> p;
    data::ClientDataSet cds;
    std::unique_ptr<data::DataSource> ds;
    std::unique_ptr<ui::Form> window;
    TavDBEdit* edit;
    ui::Edit* other;
};

// With Number on, "1.5,7a-b2" becomes "1,572": the full stop turns into the decimal separator, the
// second separator is dropped, and letters and the minus sign are dropped.
TEST_F(ValidatingEditTest, NumberFilterKeepsDigitsAndOneDecimalSeparator)
{
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1.5,7a-b2"));
    EXPECT_EQ(edit->text(), QStringLiteral("1.5,7a-b2"));  // no filter without Number
    edit->PalvorinOptions().setNumber(true);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1.5,7a-b2"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,572"));
    // Backspace removes the 2, Left puts the caret before the 7, and Delete removes it, leaving
    // "1,5".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Left);  // keys without a character still move
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
    // The field follows the typed text without the edit being left.
    EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("1,5"));
}

// Each case retypes the text, leaves, and checks that the expected warning appears exactly when
// the check fails; the field keeps whatever was typed either way.
TEST_F(ValidatingEditTest, LeavingWithAWrongNumberWarnsAndReturnsButTheFieldKeepsIt)
{
    struct Case {
        TTipo type;
        bool validate;
        const char* text;
        const char* warning;  // null: no warning
    } cases[] = {
        {TTipo::Cpf, true, "123.456.789-08", "O CPF Informado é Inválido !"},
        {TTipo::Cpf, true, "123.456.789-09", nullptr},
        {TTipo::Cpf, false, "123.456.789-08", nullptr},
        {TTipo::Cnpj, true, "11.222.333/0001-82", "O CNPJ Informado é Inválido !"},
        {TTipo::Cnpj, true, "123.456.789-09", "O CNPJ Informado é Inválido !"},
        {TTipo::Cnpj, true, "", nullptr},
        {TTipo::Normal, true, "abc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->PalvorinOptions().setTypes(c.type);
        edit->PalvorinOptions().setValidate(c.validate);
        // Select-all plus Backspace empties the text by typing, and deselect clears the selection,
        // so any selection seen after leave() comes from the failed check.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromUtf8(c.text));
        edit->deselect();
        ScriptedDialogs dialogs(gtestReporter());
        if (c.warning) dialogs.expect(QString::fromUtf8(c.warning), ui::mrOk, ui::DialogType::Warning);
        leave();
        // Zero pending means the expected warning was actually shown, and with the given answer.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(edit->hasSelectedText(), c.warning != nullptr);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).asString(), QString::fromUtf8(c.text).left(30));
    }
    // Another window taking the focus is not leaving the edit.
    edit->PalvorinOptions().setTypes(TTipo::Cpf);
    edit->PalvorinOptions().setValidate(true);
    edit->setText(QStringLiteral("1"));
    ScriptedDialogs none(gtestReporter());
    // "1" is not a valid CPF, yet no dialog may appear, because losing the focus to another window
    // does not trigger the check.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(edit, &away);
    EXPECT_TRUE(none.texts().isEmpty());
}

// Clicking the button opens the search dialog, which the hook fills with "112" and confirms; the
// chosen result column is written into the edit, now bound to COD.
TEST_F(ValidatingEditTest, LookupButtonWritesTheChosenCodeIntoIt)
{
    auto* button = new TavPesquisa(window.get(), QStringLiteral("avPesquisa1"));
    edit->setDataField(QStringLiteral("COD"));
    LookupButtonOptions& o = button->PalvorinOptions();
    o.setConnection(conn.get());
    o.setSQL({QStringLiteral("SELECT COD \"Código\", NOME \"Nome\" FROM CODIGO_TESTE")});
    o.setResult(1);
    o.setResultDesc(2);
    o.setReturn(edit);
    ModalHooks hooks(gtestReporter());
    // The hook runs when a dialog of this type opens modally, in place of a user.
    hooks.on<TF_PesquisaGlobal_av>([](TF_PesquisaGlobal_av& d) {
        d.Word_Search->setText(QStringLiteral("112"));
        d.B_OK->Click();
    });
    button->Click();
    // Writing the code puts the dataset into Edit state without posting it.
    EXPECT_EQ(cds.state(), data::DataSetState::Edit);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("COD")).value().toInt(), 112);
    EXPECT_EQ(edit->text(), QStringLiteral("112"));
}

}  // namespace
}  // namespace arven::testing
