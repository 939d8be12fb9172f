// The detail window's classification label button: the ticked animals'
// labels on the port chosen in the message window, text and field-based
// layouts, the piece and band filter, and the printed / second-copy marks;
// the message window's preview of the same labels.
#include "action_fault.h"
#include "forms/message_window.h"
#include "labels/label_preview_window.h"
#include "labels/label_sink.h"
#include "labels/zpl_layout.h"
#include "lot_detail_posting_fixture.h"
#include "platform/ui/application.h"
#include "tests/labels/port_capture.h"
#include "tests/support/settings_file.h"

#include <QTest>

namespace arven::eartag_testing {
namespace {

using labels_testing::CapturePorts;

// The text layout selects the carcass by badge and by the weighing bound for
// it, so a label bound to another animal's weighing never comes out.
const char* const kTextSql =
    "SELECT R.CRACHA FROM ARVEN_PEC.REGISTRO_ABATE R WHERE R.DATA_ABATE = :DATA_ABATE AND R.CODIGO_EMPRESA = :EMPRESA "
    "AND R.CRACHA = :CRACHA AND NVL(R.ID_CARCACA_PESAGEM, 0) = NVL(:ID_CARCACA_PESAGEM, 0)";
const char* const kFieldSql =
    "SELECT R.CRACHA, R.NUMERO_BRINCO BRINCO, R.SEQUENCIA_ABATE, R.PH_A, R.DATA_ABATE, R.CODIGO_EMPRESA "
    "FROM ARVEN_PEC.REGISTRO_ABATE R WHERE R.DATA_ABATE = :DATA_ABATE AND R.CRACHA = :CRACHA";

// Layouts: 1 text (^XA^FD<badge>^FS^XZ); 5 field-based, record 1 "AB" (4)
// and BRINCO (3), record 2 "Z" (1); 6 field-based without fields; 7
// field-based whose single field a test writes; 8 a text layout whose
// statement and text tests write.
void fillPrintingPlant(data::Connection& c)
{
    fillPostingPlant(c);
    c.execSQL(QStringLiteral("UPDATE ARVEN_VEN.LAYOUT_EXP SET SQL = '%1', LAYOUT_ETIQUETA = '^XA^FD<<CRACHA>>^FS^XZ' "
                             "WHERE ID_LAYOUT_EXP = 1").arg(QString::fromLatin1(kTextSql)),
              data::Params{});
    for (int id : {5, 6, 7})
        row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", id}, {"DESCRICAO", QStringLiteral("CAMPOS %1").arg(id)},
            {"SQL", QString::fromLatin1(kFieldSql)}, {"NOVO_LAYOUT", 0}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 8}, {"DESCRICAO", QStringLiteral("PEÇAS")},
        {"NOVO_LAYOUT", 1}, {"ATIVO", 1}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", 51}, {"ID_LAYOUT_EXP", 5}, {"ORDEM", 1}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", 52}, {"ID_LAYOUT_EXP", 5}, {"ORDEM", 2}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", 71}, {"ID_LAYOUT_EXP", 7}, {"ORDEM", 1}});
    const struct {
        int id, reg, ordem;
        const char* tipo;
        const char* conteudo;
        int tamanho;
    } fields[] = {{511, 51, 1, "F", "AB", 4}, {512, 51, 2, "V", "BRINCO", 3}, {521, 52, 1, "F", "Z", 1}};
    for (const auto& f : fields)
        row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_CAMPO"), {{"ID_LAYOUT_EXP_CAMPO", f.id}, {"ID_LAYOUT_EXP_REGISTRO", f.reg},
            {"ORDEM", f.ordem}, {"TIPO", QString::fromLatin1(f.tipo)}, {"CONTEUDO", QString::fromLatin1(f.conteudo)},
            {"TAMANHO", f.tamanho}});
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET PH_A = 5.8, PROCEDENCIA_FINAL = 1, PROCEDENCIA_FINAL_B = 2 "
                             "WHERE ID_LOTE_ABATE = 40"),
              data::Params{});
}

QString companyLayout(int layout, int copies = 1)
{
    return QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET LAYOUT_ETIQUETA_CLASSIFICACAO = %1, QUANTIDADE_ETIQUETAS = %2 "
                          "WHERE CODIGO_EMPRESA = 1").arg(layout).arg(copies);
}

const QString kQuestion = QStringLiteral("Deseja imprimir a(s) etiqueta(s) do(s) registro(s) selecionado(s)?");
const QString kNoneTicked = QStringLiteral("É necessário selecionar o(s) registro(s) que deseja imprimir as etiquetas.");

class LotDetailPrintingTest : public LotDetailPrintingTestBase {
protected:
    static void SetUpTestSuite() { createPlant(fillPrintingPlant); }

    // Ticks the animals' mark column.
    void tick(std::initializer_list<int> animals)
    {
        for (int a : animals) {
            moveTo(a);
            edit({{"ETIQUETA", 1}});
            ASSERT_TRUE(post());
        }
    }

    // Presses the button as the operator does: the question answered Yes,
    // `port` chosen in the message window after `choose` set its boxes.
    // `then`: the dialogs expected after the question, as (text, type).
    void print(const QString& port = QStringLiteral("LPT2"), const std::function<void(TF_Mensagem7&)>& choose = {},
               const std::vector<std::pair<QString, ui::DialogType>>& then = {})
    {
        dialogs.clear();
        dialogs.expect(kQuestion, ui::mrYes, ui::DialogType::Confirmation);
        for (const auto& [text, type] : then) dialogs.expect(text, ui::mrOk, type);
        ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
        hooks.on<TF_Mensagem7>([&](TF_Mensagem7& m) {
            dialogsBeforePort = static_cast<int>(dialogs.records().size());
            EXPECT_TRUE(m.pnlParametros->isVisible());
            m.ComboBox1->setCurrentIndex(m.ComboBox1->findText(port));
            if (choose) choose(m);
            m.SpeedButton1->Click();
        });
        detail->b_Imprime->click();
        portDialogs = hooks.runs();
    }

    // Each port opening's bytes.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> out;
        for (const auto& p : ports.ports) out << p.bytes;
        return out;
    }

    QStringList marks(const char* columns = "IMPRIMIU, SEGUNDA_VIA")
    {
        return rows(QStringLiteral("SELECT ID_REGISTRO_ABATE, %1 FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 40 "
                                   "ORDER BY ID_REGISTRO_ABATE").arg(QString::fromLatin1(columns)));
    }

    arven::testing::ScopedSettingsFile settings_{work_.filePath(QStringLiteral("arven.conf"))};
    CapturePorts ports;
    int dialogsBeforePort = -1;
    int portDialogs = 0;
};

TEST_F(LotDetailPrintingTest, TickedRowsPrintInTheShownOrderAfterOnePortDialog)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    w.DTVGta->sortBy(w.DTVGtaSEQUENCIA_ABATE, Qt::DescendingOrder);
    tick({41, 43, 42});
    moveTo(43);
    print();
    EXPECT_EQ(portDialogs, 1);
    EXPECT_EQ(dialogsBeforePort, 1);  // only the question came before it
    EXPECT_EQ(dialogs.records().size(), 1u);
    ASSERT_EQ(ports.ports.size(), 3);
    EXPECT_EQ(sent(), (QList<QByteArray>{"^XA^FDC43^FS^XZ\r\n", "^XA^FDC42^FS^XZ\r\n", "^XA^FDC41^FS^XZ\r\n"}));
    EXPECT_EQ(ports.ports.front().target, QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(w.porta, QStringLiteral("LPT2"));
    EXPECT_EQ(marks("IMPRIMIU, SEGUNDA_VIA, PROCEDENCIA_IMPRESSAO, PROCEDENCIA_IMPRESSAO_B"),
              (QStringList{"41|1|NULL|1|2", "42|1|NULL|1|2", "43|1|NULL|1|2"}));
    // The reload cleared the ticks and stayed on the focused animal.
    EXPECT_EQ(listOf(*w.cds_Brincos, "ETIQUETA"), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);
    EXPECT_FALSE(w.lblEtiquetas->isVisible());
    EXPECT_FALSE(w.Gauge1->isVisible());
}

TEST_F(LotDetailPrintingTest, NothingTickedShowsThePortDialogThenTheError)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    print(QStringLiteral("LPT2"), {}, {{kNoneTicked, ui::DialogType::Error}});
    EXPECT_EQ(portDialogs, 1);
    EXPECT_EQ(dialogsBeforePort, 1);
    EXPECT_TRUE(ports.ports.isEmpty());
    // Only the message window's key lists were written.
    for (const QString& s : writes(trace)) EXPECT_TRUE(s.contains(QStringLiteral("CLAUSULA_IN"))) << s.toStdString();
    EXPECT_EQ(marks(), (QStringList{"41|NULL|NULL", "42|NULL|NULL", "43|NULL|NULL"}));
    EXPECT_EQ(w.porta, QStringLiteral("LPT2"));
}

// The operator cancels the message window (its close box or Esc), after a
// look at the labels or not: nothing is printed, marked or stamped, no list
// is refilled, and the port and the lists of the last printing stay in force
// with the ticks, for the next try.
TEST_F(LotDetailPrintingTest, ClosingTheMessageWindowCancelsThePrinting)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    tick({43});
    print(QStringLiteral("LPT2"), [](TF_Mensagem7& m) {
        m.chkTraserio->setChecked(false);
        m.chkPontaAgulha->setChecked(false);
        m.chkBandaA->setChecked(false);
    });
    ASSERT_EQ(sent(), QList<QByteArray>{"^XA^FDC43^FS^XZ\r\n"});
    ports.ports.clear();
    const QString lists = QStringLiteral("SELECT CHAVE, NVL(TO_CHAR(NUMERO), CARACTER) FROM ARVEN.CLAUSULA_IN "
                                         "WHERE CHAVE IN (1, 2) ORDER BY CHAVE, ROWID");
    const QStringList listsBefore = rows(lists);
    ASSERT_EQ(listsBefore, (QStringList{"1|3", "2|B", "2|2"}));
    const QStringList marksBefore = marks("IMPRIMIU, SEGUNDA_VIA, PROCEDENCIA_IMPRESSAO");
    tick({41, 42});

    const auto closeBox = [](TF_Mensagem7& m) { m.close(); };
    const auto esc = [](TF_Mensagem7& m) {
        m.ComboBox1->setFocus();
        QTest::keyClick(m.ComboBox1, Qt::Key_Escape);
    };
    const struct {
        const char* name;
        bool preview;
        std::function<void(TF_Mensagem7&)> close;
    } cases[] = {{"close box", false, closeBox}, {"Esc", false, esc},
                 {"preview, then the close box", true, closeBox}, {"preview, then Esc", true, esc}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data::TraceRecorder trace(Global_Library->DBXConnection);
        int previews = 0;
        dialogs.clear();
        dialogs.expect(kQuestion, ui::mrYes, ui::DialogType::Confirmation);
        ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
        hooks.on<TF_Mensagem7>([&](TF_Mensagem7& m) {
            // Another port and every piece and band, as if about to print.
            m.ComboBox1->setCurrentIndex(m.ComboBox1->findText(QStringLiteral("LPT1")));
            if (c.preview) {
                ui::testing::ModalHooks preview(ui::testing::gtestReporter());
                preview.on<labels::LabelPreviewWindow>([&](labels::LabelPreviewWindow& p) {
                    EXPECT_EQ(p.pageCount(), 2);
                    // The preview read the window's choices.
                    EXPECT_EQ(rows(lists), (QStringList{"1|1", "1|2", "1|3", "2|A", "2|1", "2|B", "2|2"}));
                    p.B_Sair->Click();
                });
                m.btnVisualizar->Click();
                previews = preview.runs();
            }
            c.close(m);
        });
        w.b_Imprime->click();
        EXPECT_EQ(hooks.runs(), 1);
        EXPECT_EQ(previews, c.preview ? 1 : 0);
        EXPECT_EQ(dialogs.records().size(), 1u);  // the question only
        EXPECT_TRUE(ports.ports.isEmpty());
        // Not one write but the preview's loan of the lists (given back), no usage stamp.
        for (const QString& s : writes(trace))
            EXPECT_TRUE(c.preview && s.contains(QStringLiteral("CLAUSULA_IN"))) << s.toStdString();
        EXPECT_EQ(trace.countContaining(QStringLiteral("setar_data_utilizacao")), 0);
        EXPECT_EQ(rows(lists), listsBefore);
        EXPECT_EQ(marks("IMPRIMIU, SEGUNDA_VIA, PROCEDENCIA_IMPRESSAO"), marksBefore);
        EXPECT_EQ(w.porta, QStringLiteral("LPT2"));
        EXPECT_EQ(listOf(*w.cds_Brincos, "ETIQUETA"), (QStringList{"1", "1", "0"}));
    }

    // The next try prints on the port and lists chosen then.
    print(QStringLiteral("LPT1"));
    EXPECT_EQ(sent(), (QList<QByteArray>{"^XA^FDC41^FS^XZ\r\n", "^XA^FDC42^FS^XZ\r\n"}));
    EXPECT_EQ(ports.ports.front().target, QStringLiteral("/dev/usb/lp0"));
}

struct RefusalCase {
    const char* name;
    QStringList setup;
    const char* user;
    const char* password;
    QString message;
    bool asked;  // the question and the port dialog came first
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PrintingRefusals : public LotDetailPrintingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PrintingRefusals, StopBeforeAnythingIsPrintedOrMarked)
{
    const RefusalCase& c = GetParam();
    // The plant's settings are the owner's to change.
    testing_backend::fillCopy(file_, [&](data::Connection& owner) {
        for (const QString& s : c.setup) owner.execSQL(s);
    });
    TF_ManutencaoBrincosDetalhe& w = openDetail(40, QString::fromLatin1(c.user), QString::fromLatin1(c.password));
    tick({41, 42});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    if (c.asked) {
        print(QStringLiteral("LPT2"), {}, {{c.message, ui::DialogType::Warning}});
        EXPECT_EQ(portDialogs, 1);
    } else {
        dialogs.clear();
        dialogs.expect(c.message, ui::mrOk, ui::DialogType::Warning);
        w.b_Imprime->click();
        ASSERT_EQ(dialogs.records().size(), 1u);
        EXPECT_EQ(dialogs.records().front().caption, QStringLiteral("Atenção"));
    }
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(ports.ports.isEmpty());
    for (const QString& s : writes(trace)) EXPECT_TRUE(s.contains(QStringLiteral("CLAUSULA_IN"))) << s.toStdString();
    // A dialog stop ends the action: no reload, the ticks stay.
    EXPECT_EQ(listOf(*w.cds_Brincos, "ETIQUETA"), (QStringList{"1", "1", "0"}));
    EXPECT_FALSE(w.lblEtiquetas->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PrintingRefusals,
    ::testing::Values(
        RefusalCase{"NoPermission",
                    {QStringLiteral("UPDATE ARVEN_RH.FUNCIONARIO SET PERMITE_IMP_ETQ_MAN_BRINCO = 0 WHERE ID_FUNCIONARIO = 2")},
                    "OPERADOR", "op-pass-1",
                    QStringLiteral("Atenção! Usuário sem permissão para imprimir Etiquetas através deste programa!\r"
                                   "Verifique as permissões do Usuário no Cadastro de Entidades Aba \"Permissões\" - \"Produção\""),
                    false},
        RefusalCase{"NoLabelParameters", {QStringLiteral("DELETE FROM ARVEN_PEC.PARAMETROS")}, "SUPERVISOR", "sup-pass-1",
                    QStringLiteral("É necessário informar o layout e quantidade de etiquetas a ser impressa no programa "
                                   "\"Parâmetros Compra de Gado\" !"),
                    true},
        RefusalCase{"InactiveLayout",
                    {companyLayout(5), QStringLiteral("UPDATE ARVEN_VEN.LAYOUT_EXP SET ATIVO = NULL WHERE ID_LAYOUT_EXP = 5")},
                    "SUPERVISOR", "sup-pass-1",
                    QStringLiteral("O Layout (5) parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", "
                                   "alterar o Layout no cadastro de Parâmetros de Compra Gado!"),
                    true}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

struct CopiesCase {
    const char* name;
    int layout;
    int copies;
    QList<QByteArray> sent;  // per animal ticked (41, then 42)
};
void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }

class PrintingCopies : public LotDetailPrintingTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(PrintingCopies, WriteTheLayoutsLines)
{
    const CopiesCase& c = GetParam();
    openOn(41, {companyLayout(c.layout, c.copies)});
    tick({41, 42});
    print();
    EXPECT_EQ(sent(), c.sent);
    EXPECT_EQ(marks(), (QStringList{"41|1|NULL", "42|1|NULL", "43|NULL|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ARVEN_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = %1 "
                                  "AND DATA_ULTIMA_UTILIZACAO IS NOT NULL").arg(c.layout)),
              QStringList{"1"});
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PrintingCopies,
    ::testing::Values(
        // A text layout prints what its statement returns, whatever the copies.
        CopiesCase{"TextIgnoresCopies", 1, 2, {"^XA^FDC41^FS^XZ\r\n", "^XA^FDC42^FS^XZ\r\n"}},
        // Record 1: "AB" in 4, then three characters of BRINCO; record 2: "Z".
        CopiesCase{"FieldBasedABZ", 5, 1, {"AB  DIA\r\nZ\r\n", "AB  SB\r\nZ\r\n"}},
        CopiesCase{"FieldBasedTwoCopies", 5, 2, {"AB  DIA\r\nZ\r\nAB  DIA\r\nZ\r\n", "AB  SB\r\nZ\r\nAB  SB\r\nZ\r\n"}},
        CopiesCase{"NoFieldsOneEmptyLinePerRowAndCopy", 6, 2, {"\r\n\r\n", "\r\n\r\n"}}),
    [](const ::testing::TestParamInfo<CopiesCase>& i) { return std::string(i.param.name); });

struct FieldCase {
    const char* name;
    const char* tipo;
    const char* conteudo;
    QVariant formato;
    int tamanho;
    QByteArray line;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldColumns : public LotDetailPrintingTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldColumns, FollowTheColumnsType)
{
    const FieldCase& c = GetParam();
    openOn(41, {companyLayout(7),
                QStringLiteral("INSERT INTO ARVEN_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, "
                               "TIPO, CONTEUDO, FORMATO, TAMANHO) VALUES (711, 71, 1, '%1', '%2', %3, %4)")
                    .arg(QString::fromLatin1(c.tipo), QString::fromLatin1(c.conteudo).replace(QLatin1Char('\''), QStringLiteral("''")),
                         c.formato.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(c.formato.toString()))
                    .arg(c.tamanho)});
    tick({41});
    print();
    EXPECT_EQ(sent(), QList<QByteArray>{c.line + "\r\n"});
}

INSTANTIATE_TEST_SUITE_P(
    Types, FieldColumns,
    ::testing::Values(FieldCase{"LiteralWithQuote", "F", "O'K", QVariant(), 5, "O'K"},
                      FieldCase{"TextCutToWidth", "V", "CRACHA", QVariant(), 2, "C4"},
                      FieldCase{"Integer", "V", "SEQUENCIA_ABATE", QStringLiteral("00000"), 6, "00001"},
                      FieldCase{"FloatWithDecimalComma", "V", "PH_A", QStringLiteral("FM990D00"), 8, "5,80"},
                      FieldCase{"Date", "V", "DATA_ABATE", QStringLiteral("DD/MM/YYYY"), 10, "13/12/2024"},
                      // A 16-bit column has no text form here: no column, one empty line.
                      FieldCase{"SmallIntegerAddsNothing", "V", "CODIGO_EMPRESA", QStringLiteral("0"), 4, ""}),
    [](const ::testing::TestParamInfo<FieldCase>& i) { return std::string(i.param.name); });

struct FilterCase {
    const char* name;
    const char* select;  // the columns beside CRACHA, over six piece rows per carcass
    QList<QByteArray> sent;
    bool wrapped;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class PieceBandFilter : public LotDetailPrintingTest, public ::testing::WithParamInterface<FilterCase> {};

// Only "Dianteiro" (3) and band "B" are chosen.
TEST_P(PieceBandFilter, AppliesWhereTheFirstRowHasTheColumns)
{
    const FilterCase& c = GetParam();
    const QString sql = QStringLiteral(
        "SELECT R.CRACHA, %1 FROM ARVEN_PEC.REGISTRO_ABATE R, "
        "(SELECT 'A' B, 1 O FROM DUAL UNION ALL SELECT 'A', 3 FROM DUAL UNION ALL SELECT 'B', 1 FROM DUAL "
        "UNION ALL SELECT 'B', 3 FROM DUAL) P WHERE R.DATA_ABATE = :DATA_ABATE AND R.CRACHA = :CRACHA ORDER BY P.B, P.O")
                            .arg(QString::fromLatin1(c.select));
    openOn(41, {companyLayout(8), QStringLiteral("UPDATE ARVEN_VEN.LAYOUT_EXP SET SQL = '%1', "
                                                 "LAYOUT_ETIQUETA = '<<BANDA>>/<<ORIGEM>>' WHERE ID_LAYOUT_EXP = 8")
                                      .arg(QString(sql).replace(QLatin1Char('\''), QStringLiteral("''")))});
    tick({41});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    print(QStringLiteral("LPT2"), [](TF_Mensagem7& m) {
        m.chkTraserio->setChecked(false);
        m.chkPontaAgulha->setChecked(false);
        m.chkBandaA->setChecked(false);
    });
    EXPECT_EQ(sent(), c.sent);
    const QString wrapper = QStringLiteral("SELECT T.* \r  FROM (") + sql + QStringLiteral(" ) T\r WHERE 1 = 1 \r");
    EXPECT_EQ(trace.countContaining(wrapper) > 0, c.wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, PieceBandFilter,
    ::testing::Values(
        FilterCase{"NoBandaColumnNeverFiltered", "P.B BAND, P.O ORIGEM", {"<<BANDA>>/1\r\n", "<<BANDA>>/3\r\n", "<<BANDA>>/1\r\n", "<<BANDA>>/3\r\n"}, false},
        FilterCase{"NullBandaOnlyPieces", "NULL BANDA, P.O ORIGEM", {"/3\r\n", "/3\r\n"}, true},
        FilterCase{"BandaWithoutOrigemOnlyBands", "P.B BANDA, P.O PECA", {"B/<<ORIGEM>>\r\n", "B/<<ORIGEM>>\r\n"}, true},
        FilterCase{"BothFilters", "P.B BANDA, P.O ORIGEM", {"B/3\r\n"}, true}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

TEST_F(LotDetailPrintingTest, AReprintMarksTheSecondCopyWithTheUserAndServerTime)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    tick({42});
    print();
    EXPECT_EQ(marks("IMPRIMIU, PROCEDENCIA_IMPRESSAO, SEGUNDA_VIA, USUARIO_SEGUNDA_VIA, DATA_IMP_SEGUNDA_VIA"),
              (QStringList{"41|NULL|NULL|NULL|NULL|NULL", "42|1|1|NULL|NULL|NULL", "43|NULL|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("IMPRIMIU")).asInteger(), 1);

    tick({42});
    print();
    EXPECT_EQ(marks("IMPRIMIU, SEGUNDA_VIA, USUARIO_SEGUNDA_VIA, PROCEDENCIA_IMP_SEGUNDA_VIA, PROCEDENCIA_IMP_SEGUNDA_VIA_B, "
                    "TO_CHAR(DATA_IMP_SEGUNDA_VIA, 'DD/MM/YYYY HH24:MI')"),
              (QStringList{"41|NULL|NULL|NULL|NULL|NULL|NULL", "42|1|1|SUPERVISOR|1|2|13/12/2024 10:30",
                           "43|NULL|NULL|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(sent().size(), 2);
}

// Each ticked animal is printed and marked by its own record, whichever
// animal the grid has focused.
TEST_F(LotDetailPrintingTest, EachTickedAnimalIsMarkedAndBoundByItsOwnRecord)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET IMPRIMIU = 1, "
                                                                "ID_CARCACA_PESAGEM = 901 WHERE ID_REGISTRO_ABATE = 42")});
    tick({41, 42});
    moveTo(43);
    print();
    // 41 (weighing 900) and 42 (weighing 901) each came out with its own weighing.
    EXPECT_EQ(sent(), (QList<QByteArray>{"^XA^FDC41^FS^XZ\r\n", "^XA^FDC42^FS^XZ\r\n"}));
    EXPECT_EQ(marks("IMPRIMIU, SEGUNDA_VIA"), (QStringList{"41|1|NULL", "42|1|1", "43|NULL|NULL"}));
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);
}

struct FailureCase {
    const char* name;
    QStringList setup;
    bool failSecondPort;
    QString message;
    int opened;        // ports asked for before the failure, all released
    bool firstMarked;  // 41 was printed and marked before the failure
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PrintingFailures : public LotDetailPrintingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrintingFailures, StopTheWalkWithEarlierAnimalsPrintedAndMarked)
{
    const FailureCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(41, c.setup);
    tick({41, 42});
    if (c.failSecondPort) ports.onWrite = [this] { ports.failAt = labels_testing::PortStage::Open; };
    print(QStringLiteral("LPT2"), {}, {{c.message, ui::DialogType::Error}});
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(ports.ports.size(), c.opened);
    for (const auto& p : ports.ports) EXPECT_TRUE(p.released);
    EXPECT_EQ(marks(), (QStringList{c.firstMarked ? "41|1|NULL" : "41|NULL|NULL", "42|NULL|NULL", "43|NULL|NULL"}));
    EXPECT_FALSE(w.lblEtiquetas->isVisible());
    // No reload after a failure: the ticks stay.
    EXPECT_EQ(listOf(*w.cds_Brincos, "ETIQUETA"), (QStringList{"1", "1", "0"}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PrintingFailures,
    ::testing::Values(
        FailureCase{"SecondPortRefuses", {}, true, QStringLiteral("Problemas ao abrir a porta LPT2 da impressora !"), 2, true},
        // The port is closed again and the column's error is the one shown.
        FailureCase{"FieldNamingNoColumn",
                    {companyLayout(7),
                     QStringLiteral("INSERT INTO ARVEN_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, "
                                    "ORDEM, TIPO, CONTEUDO, TAMANHO) VALUES (711, 71, 1, 'V', 'NAO_EXISTE', 3)")},
                    false, QStringLiteral("Q_SQL: Field 'NAO_EXISTE' not found"), 1, false},
        // Every layout statement selects by the slaughter day.
        FailureCase{"StatementWithoutTheDay",
                    {companyLayout(8), QStringLiteral("UPDATE ARVEN_VEN.LAYOUT_EXP SET SQL = 'SELECT CRACHA FROM ARVEN_PEC.REGISTRO_ABATE "
                                                      "WHERE CRACHA = :CRACHA', LAYOUT_ETIQUETA = '<<CRACHA>>' WHERE ID_LAYOUT_EXP = 8")},
                    false, QStringLiteral("Parameter 'DATA_ABATE' not found"), 0, false}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// What a preview needs: the bytes of an animal's labels, nothing sent,
// nothing marked, the layout's use not recorded.
TEST_F(LotDetailPrintingTest, ComposingAloneSendsAndMarksNothing)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41, {companyLayout(5, 2)});
    tick({42, 41});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    labels::BufferSink buffer;
    for (const auto& r : w.registrosMarcados()) w.composeEtiquetaCracha(r, buffer, nullptr, false);
    ASSERT_EQ(buffer.jobs().size(), 2u);
    EXPECT_EQ(buffer.jobs()[0], QByteArray("AB  DIA\r\nZ\r\nAB  DIA\r\nZ\r\n"));
    EXPECT_EQ(buffer.jobs()[1], QByteArray("AB  SB\r\nZ\r\nAB  SB\r\nZ\r\n"));
    EXPECT_TRUE(ports.ports.isEmpty());
    EXPECT_EQ(writes(trace), QStringList{});

    exec(companyLayout(1));
    trace.clear();
    labels::BufferSink text;
    for (const auto& r : w.registrosMarcados()) w.composeEtiquetaCracha(r, text, nullptr, false);
    EXPECT_EQ(text.bytes(), QByteArray("^XA^FDC41^FS^XZ\r\n^XA^FDC42^FS^XZ\r\n"));
    EXPECT_EQ(writes(trace), QStringList{});
    EXPECT_EQ(marks(), (QStringList{"41|NULL|NULL", "42|NULL|NULL", "43|NULL|NULL"}));
}

struct MarkingFault {
    const char* name;
    QStringList setup;
    const char* table;
    const char* event;
};
void PrintTo(const MarkingFault& c, std::ostream* os) { *os << c.name; }

class MarkingFaults : public LotDetailPrintingTest, public ::testing::WithParamInterface<MarkingFault> {};

// A carcass's print is one unit: the layout's use and the records marked
// printed are stored together after the labels went out. A fault in either
// leaves every row as it was, with one message; printed again, it is
// marked once.
TEST_P(MarkingFaults, LeaveEveryRowAsItWasAndTheSamePrintThenMarksOnce)
{
    const MarkingFault& c = GetParam();
    openOn(41, c.setup);
    tick({42});
    data::Connection& conn = Global_Library->DBXConnection;
    const testing_backend::DatabaseRows before = testing_backend::databaseRows(conn);
    InjectedFault fault(file_, QString::fromLatin1(c.table), QString::fromLatin1(c.event));
    dialogs.clear();
    dialogs.expect(kQuestion, ui::mrYes, ui::DialogType::Confirmation);
    dialogs.expectAny();
    {
        ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
        hooks.on<TF_Mensagem7>([](TF_Mensagem7& m) {
            m.ComboBox1->setCurrentIndex(m.ComboBox1->findText(QStringLiteral("LPT2")));
            m.SpeedButton1->Click();
        });
        detail->b_Imprime->click();
    }
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records()[1].type, ui::DialogType::Error);
    EXPECT_TRUE(dialogs.records()[1].text.contains(QStringLiteral("injected fault"))) << dialogs.records()[1].text.toStdString();
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(testing_backend::rowDifferences(before, testing_backend::databaseRows(conn)), QString());
    EXPECT_EQ(ports.ports.size(), 1);  // the label went out before the marking

    fault.clear();
    print();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(marks("IMPRIMIU"), (QStringList{"41|NULL", "42|1", "43|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ARVEN_VEN.LAYOUT_EXP WHERE DATA_ULTIMA_UTILIZACAO IS NOT NULL")),
              QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(
    Writes, MarkingFaults,
    ::testing::Values(MarkingFault{"TextLayoutTheMarks", {}, "ARVEN_PEC.REGISTRO_ABATE", "UPDATE"},
                      MarkingFault{"TextLayoutTheUsage", {}, "ARVEN_VEN.LAYOUT_EXP", "UPDATE"},
                      MarkingFault{"FieldLayoutTheMarks", {companyLayout(5)}, "ARVEN_PEC.REGISTRO_ABATE", "UPDATE"}),
    [](const ::testing::TestParamInfo<MarkingFault>& i) { return std::string(i.param.name); });

struct ChoicesFault {
    const char* name;
    bool afterThePreview;  // else while the choices are written
};
void PrintTo(const ChoicesFault& c, std::ostream* os) { *os << c.name; }

class PreviewChoicesFaults : public LotDetailPrintingTest, public ::testing::WithParamInterface<ChoicesFault> {};

// The preview writes the operator's choices into the session's lists and
// puts the last confirmed ones back: a failure on the way (here, a write of
// the lists that fails after it ran) leaves the lists as they were, with
// one message; the next preview works and leaves them as they were too.
TEST_P(PreviewChoicesFaults, LeaveTheSessionsListsAsTheyWere)
{
    const ChoicesFault& c = GetParam();
    openOn(41);
    tick({42});
    // What the last confirmed printing left, in the session's own lists.
    Global_Library->DBXConnection.execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 9)"), data::Params{});
    Global_Library->DBXConnection.execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, CARACTER) VALUES (2, 'Z')"), data::Params{});
    const QString lists = QStringLiteral("SELECT CHAVE, NUMERO, CARACTER FROM ARVEN.CLAUSULA_IN ORDER BY CHAVE, NUMERO, CARACTER");
    const QStringList before = rows(lists);
    data::Connection& conn = Global_Library->DBXConnection;

    bool previewed = false;
    int inserts = 0;
    bool failed = false;
    const data::TraceHook previous = conn.setTraceHook([&](const data::TraceEntry& e) {
        if (failed || e.failed || !e.original.contains(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN"), Qt::CaseInsensitive))
            return;
        ++inserts;
        if (c.afterThePreview ? previewed : inserts == 2) {
            failed = true;
            throw EDatabaseError(QStringLiteral("injected fault"));
        }
    });
    QStringList during;
    dialogs.clear();
    dialogs.expect(kQuestion, ui::mrYes, ui::DialogType::Confirmation);
    dialogs.expectAny();
    {
        ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
        hooks.on<TF_Mensagem7>([&](TF_Mensagem7& m) {
            ui::testing::ModalHooks previews(ui::testing::gtestReporter());
            previews.on<labels::LabelPreviewWindow>([&](labels::LabelPreviewWindow& p) {
                previewed = true;
                p.B_Sair->Click();
            });
            m.chkBandaB->setChecked(false);
            m.btnVisualizar->click();  // as pressed: the application shows the error
            during = rows(lists);
            EXPECT_FALSE(conn.inTransaction());
            // Without the fault the preview works and puts the lists back.
            failed = true;
            previewed = false;
            m.btnVisualizar->click();
            EXPECT_TRUE(previewed);
            m.btnCancelar->Click();
        });
        detail->b_Imprime->click();
    }
    conn.setTraceHook(previous);
    EXPECT_TRUE(failed);
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records()[1].type, ui::DialogType::Error);
    EXPECT_EQ(dialogs.records()[1].text, QStringLiteral("injected fault"));
    EXPECT_EQ(during, before);
    EXPECT_EQ(rows(lists), before);
    EXPECT_TRUE(ports.ports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moments, PreviewChoicesFaults,
                         ::testing::Values(ChoicesFault{"WhileWritingTheChoices", false},
                                           ChoicesFault{"WhilePuttingThemBack", true}),
                         [](const ::testing::TestParamInfo<ChoicesFault>& i) { return std::string(i.param.name); });

struct PreviewCase {
    const char* name;
    QStringList setup;
    QList<QByteArray> sent;  // for 43, 42, 41: the grid sorted by sequence, descending
    QString firstPage;
    bool pictures;  // ZPL: each label drawn; plain text: its lines listed
};
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class LabelPreview : public LotDetailPrintingTest, public ::testing::WithParamInterface<PreviewCase> {};

// Visualizar, then OK: the preview showed, page by page and in the shown
// order, exactly what the printing then sent, and until OK nothing was sent,
// marked or stamped and the port was not handed over.
TEST_P(LabelPreview, ShowsWhatPrintingSendsWithoutSendingOrMarking)
{
    const PreviewCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(41, c.setup);
    w.DTVGta->sortBy(w.DTVGtaSEQUENCIA_ABATE, Qt::DescendingOrder);
    tick({41, 43, 42});
    moveTo(41);
    std::vector<labels::ZplLabelImage> pages;
    QString firstPage;
    data::TraceRecorder trace(Global_Library->DBXConnection);
    print(QStringLiteral("LPT1"), [&](TF_Mensagem7& m) {
        ui::testing::ModalHooks previews(ui::testing::gtestReporter());
        previews.on<labels::LabelPreviewWindow>([&](labels::LabelPreviewWindow& p) {
            firstPage = p.lblPagina->text();
            for (int i = 0; i < p.pageCount(); ++i) pages.push_back(p.page(i));
            p.B_Sair->Click();
        });
        ASSERT_TRUE(m.btnVisualizar->isVisible());
        m.btnVisualizar->Click();
        EXPECT_EQ(previews.runs(), 1);
        EXPECT_EQ(m.ModalResult(), ui::mrNone);
        EXPECT_TRUE(w.porta.isEmpty());
        EXPECT_TRUE(ports.ports.isEmpty());
        // Only the window's piece and band lists: no mark, no usage stamp.
        const QStringList written = writes(trace);
        EXPECT_FALSE(written.isEmpty());
        for (const QString& s : written) EXPECT_TRUE(s.contains(QStringLiteral("CLAUSULA_IN"))) << s.toStdString();
        EXPECT_EQ(marks(), (QStringList{"41|NULL|NULL", "42|NULL|NULL", "43|NULL|NULL"}));
    });
    EXPECT_EQ(sent(), c.sent);
    EXPECT_EQ(firstPage, c.firstPage);
    labels::LabelPreviewWindow printed;
    printed.setLabels(sent(), labels::dpiForResolutionCode(labels::workstationResolutionCode()));
    ASSERT_EQ(pages.size(), static_cast<size_t>(printed.pageCount()));
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i].image, printed.page(i).image) << i;
        EXPECT_EQ(pages[i].problems, printed.page(i).problems) << i;
        EXPECT_EQ(pages[i].image.isNull(), !c.pictures) << i;
        EXPECT_EQ(pages[i].unknownCommands, QStringList{}) << i;
    }
    // Different labels, so the comparison above holds the order.
    if (c.pictures)
        EXPECT_NE(pages[0].image, pages[2].image);
    else
        EXPECT_NE(pages[0].problems, pages[2].problems);
}

QString stationResolution(int code)
{
    return QStringLiteral("INSERT INTO ARVEN_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, RESOLUCAO_IMPRESSORA_ZEBRA) "
                          "VALUES (1, '%1', %2)").arg(NomeEstacao()).arg(code);
}

// A field of layout 7's single record.
QString fieldRow(int id, int ordem, const char* tipo, const char* conteudo, int tamanho)
{
    return QStringLiteral("INSERT INTO ARVEN_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, "
                          "CONTEUDO, TAMANHO) VALUES (%1, 71, %2, '%3', '%4', %5)")
        .arg(id).arg(ordem).arg(QLatin1String(tipo), QLatin1String(conteudo)).arg(tamanho);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LabelPreview,
    ::testing::Values(
        // The workstation's 300 dpi printer: its text, drawn at 300 dpi.
        PreviewCase{"TextLayoutAtTheStationsResolution",
                    {stationResolution(2), QStringLiteral("UPDATE ARVEN_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA_300DPI = "
                                                          "'^XA^FO30,30^A0N,60,60^FD<<CRACHA>>^FS^XZ' WHERE ID_LAYOUT_EXP = 1")},
                    {"^XA^FO30,30^A0N,60,60^FDC43^FS^XZ\r\n", "^XA^FO30,30^A0N,60,60^FDC42^FS^XZ\r\n",
                     "^XA^FO30,30^A0N,60,60^FDC41^FS^XZ\r\n"},
                    QStringLiteral("Etiqueta 1 de 3 (300 dpi)"), true},
        // A field-based layout writing ZPL draws as ZPL.
        PreviewCase{"FieldLayoutOfZpl",
                    {companyLayout(7), fieldRow(711, 1, "F", "^XA^FO20,20^A0N,40,40^FD", 24), fieldRow(712, 2, "V", "CRACHA", 3),
                     fieldRow(713, 3, "F", "^FS^XZ", 6)},
                    {"^XA^FO20,20^A0N,40,40^FDC43^FS^XZ\r\n", "^XA^FO20,20^A0N,40,40^FDC42^FS^XZ\r\n",
                     "^XA^FO20,20^A0N,40,40^FDC41^FS^XZ\r\n"},
                    QStringLiteral("Etiqueta 1 de 3 (203 dpi)"), true},
        // Plain text for another kind of printer: a page listing its lines.
        PreviewCase{"FieldLayoutOfPlainText", {companyLayout(5)}, {"AB\r\nZ\r\n", "AB  SB\r\nZ\r\n", "AB  DIA\r\nZ\r\n"},
                    QStringLiteral("Etiqueta 1 de 3 (203 dpi)"), false}),
    [](const ::testing::TestParamInfo<PreviewCase>& i) { return std::string(i.param.name); });

TEST_F(LotDetailPrintingTest, PreviewWithNothingTickedShowsThePrintingsErrorAndNoPreview)
{
    openOn(41);
    int previewed = -1;
    print(QStringLiteral("LPT2"),
          [&](TF_Mensagem7& m) {
              ui::testing::ModalHooks previews(ui::testing::gtestReporter());
              previews.on<labels::LabelPreviewWindow>([](labels::LabelPreviewWindow& p) { p.B_Sair->Click(); });
              m.btnVisualizar->Click();
              previewed = previews.runs();
              EXPECT_EQ(dialogs.records().size(), 2u);  // the question, then the error
          },
          {{kNoneTicked, ui::DialogType::Error}, {kNoneTicked, ui::DialogType::Error}});
    EXPECT_EQ(previewed, 0);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(ports.ports.isEmpty());
}

// The labels read the lot list company's parameters (1: bands on); the
// editing rules keep the session company's (2, without parameters: bands
// off). Printing leaves the rules' row as it was: a band-B change posted
// afterwards still runs no band-B rule.
TEST_F(LotDetailPrintingTest, PrintingLeavesTheParametersThePostingRulesKeep)
{
    login(QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), 2);
    dialogs.expectAny();  // today's unfinished slaughter of company 2 (lot 60)
    open();
    dialogs.expectAny();  // and of company 1
    window->DBLookupComboBoxEmpresa->setKeyValue(1);
    window->B_LocalizaClick();
    TF_ManutencaoBrincosDetalhe& w = showDetail(40);
    ASSERT_FALSE(w.ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA"));

    tick({41});
    print();
    ASSERT_EQ(sent(), QList<QByteArray>{"^XA^FDC41^FS^XZ\r\n"});
    EXPECT_FALSE(w.ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA"));

    moveTo(42);
    edit({{"ID_TIPIFICACAO_B", 1}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.clear();
    ASSERT_TRUE(post());
    EXPECT_EQ(trace.countContaining(QStringLiteral("ID_TIPIFICACAO_GADO_B")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_TIPIFICACAO_B FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42")),
              QStringList{QStringLiteral("1")});
}

}  // namespace
}  // namespace arven::eartag_testing
