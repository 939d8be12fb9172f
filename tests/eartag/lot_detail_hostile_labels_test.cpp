// The detail window's classification labels with hostile text in the
// database: a farmer's name that would close its field, run a printer
// command or print over the destination reaches the port as the text of
// its field, and the port gets exactly the layout's commands; a layout's
// statement that is not one query is refused before it runs.
#include "forms/message_window.h"
#include "lot_detail_posting_fixture.h"
#include "platform/os/codepage.h"
#include "platform/ui/application.h"
#include "tests/labels/port_capture.h"
#include "tests/labels/zpl_reading.h"
#include "tests/support/settings_file.h"

namespace arven::eartag_testing {
namespace {

using labels_testing::CapturePorts;
using labels_testing::codesWithoutFH;
using labels_testing::commandCodes;
using labels_testing::printedFields;

// The carcass with its farmer (entity 900), and the name again at 2000 characters.
const char* const kFarmerSql =
    "SELECT R.CRACHA, E.NOME, RPAD(E.NOME, 2000, E.NOME) LONGO FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_VEN.ENTIDADE E "
    "WHERE R.DATA_ABATE = :DATA_ABATE AND R.CRACHA = :CRACHA AND E.ID_ENTIDADE = 900";
// Text layout 9: the badge, the farmer, the long name in a block whose ^FH
// takes '\', and the destination the farmer's name must not print over.
const char* const kTextLayout =
    "^XA^CI28^FO20,20^A0N,40,40^FD<<CRACHA>>^FS^FO20,70^A0N,30,30^FDProdutor: <<NOME>>^FS"
    "^FO20,110^FB760,4^FH\\^FD<<LONGO>>^FS^FO20,300^A0N,60,60^FDDESTINO: A^FS^XZ";
// Field-based layout 10, one line: literal, the name in 100 characters, literal.
const char* const kFieldBefore = "^XA^CI28^FO20,20^A0N,40,40^FD";
const char* const kFieldAfter = "^FS^FO20,300^A0N,60,60^FDDESTINO: A^FS^XZ";

void fillHostilePlant(data::Connection& c)
{
    fillPostingPlant(c);
    row(c, QStringLiteral("ARVEN_VEN.ENTIDADE"), {{"ID_ENTIDADE", 900}, {"NOME", QStringLiteral("JOSÉ DA SILVA")}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 9}, {"DESCRICAO", QStringLiteral("PRODUTOR")},
        {"SQL", QString::fromLatin1(kFarmerSql)}, {"LAYOUT_ETIQUETA", QString::fromLatin1(kTextLayout)}, {"NOVO_LAYOUT", 1},
        {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 10}, {"DESCRICAO", QStringLiteral("PRODUTOR CAMPOS")},
        {"SQL", QString::fromLatin1(kFarmerSql)}, {"NOVO_LAYOUT", 0}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", 101}, {"ID_LAYOUT_EXP", 10}, {"ORDEM", 1}});
    const struct {
        int id;
        const char* tipo;
        const char* conteudo;
        int tamanho;
    } fields[] = {{1001, "F", kFieldBefore, static_cast<int>(strlen(kFieldBefore))},
                  {1002, "V", "NOME", 100},
                  {1003, "F", kFieldAfter, static_cast<int>(strlen(kFieldAfter))}};
    for (const auto& f : fields)
        row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_CAMPO"), {{"ID_LAYOUT_EXP_CAMPO", f.id}, {"ID_LAYOUT_EXP_REGISTRO", 101},
            {"ORDEM", f.id - 1000}, {"TIPO", QString::fromLatin1(f.tipo)}, {"CONTEUDO", QString::fromLatin1(f.conteudo)},
            {"TAMANHO", f.tamanho}});
}

const QString kQuestion = QStringLiteral("Deseja imprimir a(s) etiqueta(s) do(s) registro(s) selecionado(s)?");

class HostileLabelsTest : public LotDetailPrintingTestBase {
protected:
    static void SetUpTestSuite() { createPlant(fillHostilePlant); }

    // The company's layout, the farmer's name and the layouts' statement
    // stored; then the detail window of lot 40 on animal 41, ticked.
    void prepare(int layout, const QString& farmer, const QString& statement = QString::fromLatin1(kFarmerSql))
    {
        loginSupervisor();
        exec(QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET LAYOUT_ETIQUETA_CLASSIFICACAO = %1 WHERE CODIGO_EMPRESA = 1")
                 .arg(layout));
        // The farmer and the layouts are the plant's owner's to write.
        testing_backend::fillCopy(file_, [&](data::Connection& owner) {
            owner.execSQL(QStringLiteral("UPDATE ARVEN_VEN.ENTIDADE SET NOME = :NOME WHERE ID_ENTIDADE = 900"),
                          data::paramsOf({{"NOME", farmer}}));
            owner.execSQL(QStringLiteral("UPDATE ARVEN_VEN.LAYOUT_EXP SET SQL = :S WHERE ID_LAYOUT_EXP IN (9, 10)"),
                          data::paramsOf({{"S", statement}}));
        });
        Global_Library->DBXConnection.close();
        openDetail(40);
        moveTo(41);
        detail->cds_Brincos->edit();
        detail->cds_Brincos->fieldByName(QStringLiteral("ETIQUETA")).setValue(1);
        detail->cds_Brincos->post();
    }

    // The button pressed, Yes to the question, LPT2 and OK in the message
    // window; `then`: an error the printing shows.
    void print(const QString& then = {})
    {
        dialogs.clear();
        dialogs.expect(kQuestion, ui::mrYes, ui::DialogType::Confirmation);
        if (!then.isEmpty()) dialogs.expect(then, ui::mrOk, ui::DialogType::Error);
        ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
        hooks.on<TF_Mensagem7>([](TF_Mensagem7& m) {
            m.ComboBox1->setCurrentIndex(m.ComboBox1->findText(QStringLiteral("LPT2")));
            m.SpeedButton1->Click();
        });
        detail->b_Imprime->click();
        EXPECT_EQ(dialogs.pending(), 0);
    }

    QByteArray sent() const
    {
        QByteArray out;
        for (const auto& p : ports.ports) out += p.bytes;
        return out;
    }

    arven::testing::ScopedSettingsFile settings_{work_.filePath(QStringLiteral("arven.conf"))};
    CapturePorts ports;
};

// Names an attacker could store as a farmer's (the entity's NOME holds 100 characters).
const QString kHostileNames[] = {
    QStringLiteral("^FS^IDR:*.*^FS"),
    QStringLiteral("~JR"),
    QStringLiteral("X^FS^FO20,300^A0N,60,60^FDDESTINO: B^FS"),
    QStringLiteral("FAZENDA_5E\\5E_7E ^FH\\"),
    QStringLiteral("JOÃO\r\nSILVA\n~JA\r"),
    QStringLiteral("^").repeated(100),
};

// Every added ^FH sits right before a field's data.
bool addedFHOnlyBeforeFieldData(const QStringList& codes)
{
    for (qsizetype i = 0; i < codes.size(); ++i)
        if (codes[i] == QLatin1String("^FH") && (i + 1 == codes.size() || codes[i + 1] != QLatin1String("^FD"))) return false;
    return true;
}

// (layout, index of the name)
class HostileFarmer : public HostileLabelsTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

// Printed through the window as any carcass (and marked): the port gets the
// layout's commands, with at most a ^FH before a field, and each field
// prints the layout's text with the name in it, character for character.
TEST_P(HostileFarmer, IsTheTextOfItsFieldAndTheLayoutsCommandsAreAllThatRun)
{
    const auto [layout, index] = GetParam();
    const QString name = kHostileNames[index];
    prepare(layout, name);
    print();
    ASSERT_EQ(ports.ports.size(), 1);
    // A field-based layout's output reaches the port in the single-byte code
    // page, a text layout's in UTF-8: read both as UTF-8.
    const QByteArray bytes = layout == 9 ? sent() : os::fromWindows1252(sent()).toUtf8();
    QByteArray layoutText;
    QStringList fields;
    if (layout == 9) {
        layoutText = QString::fromLatin1(kTextLayout).toUtf8();
        QString longName;
        while (longName.size() < 2000) longName += name;
        fields = QStringList{QStringLiteral("C41"), QStringLiteral("Produtor: ") + name, longName.left(2000),
                             QStringLiteral("DESTINO: A")};
    } else {
        // One line: the literals with the name in its 100 characters.
        layoutText = (QString::fromLatin1(kFieldBefore) + QString::fromLatin1(kFieldAfter)).toUtf8();
        fields = QStringList{name.leftJustified(100, QLatin1Char(' '), true), QStringLiteral("DESTINO: A")};
        EXPECT_TRUE(bytes.endsWith("^XZ\r\n"));
        EXPECT_EQ(bytes.count("\r\n"), 1);
    }
    EXPECT_EQ(codesWithoutFH(bytes), codesWithoutFH(layoutText));
    // The preview's splitter reads a tilde in field data as text; a printer
    // may take it as a control command: none but the layout's reach the port.
    EXPECT_EQ(bytes.count('~'), layoutText.count('~'));
    EXPECT_TRUE(addedFHOnlyBeforeFieldData(commandCodes(bytes))) << commandCodes(bytes).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(printedFields(bytes), fields);
    EXPECT_EQ(rows(QStringLiteral("SELECT IMPRIMIU FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 41")),
              QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(Layouts, HostileFarmer,
                         ::testing::Combine(::testing::Values(9, 10),
                                            ::testing::Range(0, static_cast<int>(std::size(kHostileNames)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return std::string(std::get<0>(i.param) == 9 ? "Text" : "FieldBased") + "Name" +
                                    std::to_string(std::get<1>(i.param));
                         });

struct StatementCase {
    const char* name;
    int layout;
    const char* statement;
    const char* message;
};
void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class StoredStatement : public HostileLabelsTest, public ::testing::WithParamInterface<StatementCase> {};

// On either kind of layout, the stored statement runs only as one query:
// anything else is refused before it runs, and nothing is printed or marked.
TEST_P(StoredStatement, ThatIsNotOneQueryIsRefusedUnrun)
{
    const StatementCase& c = GetParam();
    prepare(c.layout, QStringLiteral("JOSÉ"), QString::fromLatin1(c.statement));
    data::TraceRecorder trace(Global_Library->DBXConnection);
    print(QString::fromUtf8(c.message));
    EXPECT_TRUE(ports.ports.isEmpty());
    EXPECT_EQ(trace.countContaining(QString::fromLatin1(c.statement)), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), COUNT(IMPRIMIU) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 40")),
              QStringList{QStringLiteral("3|0")});
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StoredStatement,
    ::testing::Values(
        StatementCase{"TextLayoutDelete", 9, "DELETE FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :DATA_ABATE",
                      "O campo Comando SQL do Layout Etiqueta (9) não é uma consulta (começa com DELETE): só uma consulta "
                      "(SELECT) é aceita. Por favor verifique."},
        StatementCase{"FieldLayoutBlock", 10, "BEGIN DELETE FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :DATA_ABATE; END;",
                      "O campo Comando SQL do Layout Etiqueta (10) não é uma consulta (começa com BEGIN): só uma consulta "
                      "(SELECT) é aceita. Por favor verifique."},
        StatementCase{"FieldLayoutTwoStatements", 10,
                      "SELECT CRACHA FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :DATA_ABATE; "
                      "UPDATE ARVEN_PEC.REGISTRO_ABATE SET IMPRIMIU = 1",
                      "O campo Comando SQL do Layout Etiqueta (10) tem mais de um comando: só uma consulta (SELECT) é "
                      "aceita. Por favor verifique."}),
    [](const ::testing::TestParamInfo<StatementCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace arven::eartag_testing
