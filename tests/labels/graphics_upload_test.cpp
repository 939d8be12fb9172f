// The printer graphics windows driven end to end: packages preselected from
// the layout, the port file, the send loop with its log, statuses and
// server log rows.
#include "label_db_fixture.h"
#include "labels/graphics_send_window.h"
#include "labels/graphics_upload_window.h"
#include "labels/port_file.h"
#include "labels/port_output.h"
#include "labels/port_window.h"
#include "zpl/zpl_object_store.h"
#include "platform/data/errors.h"
#include "platform/os/settings.h"
#include "port_capture.h"
#include "session/database_routines.h"

#include <QDir>
#include <QLayout>
#include <QListWidget>

using namespace arven;
using namespace arven::labels_testing;
using ui::testing::gtestReporter;

namespace {

// Packages 3 and 7 belong to layout 1; 5 has no files; 9 belongs to none.
void fillGraphics(data::Connection& c)
{
    // The base rows come first: layout 1 must exist before packages are linked to it.
    fillLabelRows(c);
    const struct {
        int id;
        const char* name;
    } packages[] = {{3, "LOGOS"}, {5, "VAZIO"}, {7, "SELOS"}, {9, "OUTROS"}};
    for (const auto& p : packages)
        row(c, QStringLiteral("ARVEN_PCP.PACOTE_GRF"), {{"ID_PACOTE_GRF", p.id}, {"DESCRICAO", QString::fromLatin1(p.name)}});
    // Each content is a ZPL ~DG download whose header gives total bytes and bytes per row:
    // LOGO.GRF has 4 bytes at 1 per row, so it is 8 dots wide and 4 rows high; SIF.GRF has a line
    // break inside its data, which later tests expect to come through unchanged.
    const struct {
        int id, package;
        const char* name;
        const char* content;
    } files[] = {
        {30, 3, "LOGO.GRF", "~DGR:LOGO.GRF,00004,001,FF00FF00"},
        {31, 3, "SIF.GRF", "~DGR:SIF.GRF,00002,001,\r\nC3A5"},
        {70, 7, "SELO.GRF", "~DGR:SELO.GRF,00001,001,81"},
        {90, 9, "OUTRO.GRF", "~DGR:OUTRO.GRF,00001,001,00"},
    };
    for (const auto& f : files)
        row(c, QStringLiteral("ARVEN_PCP.ARQUIVOS_GRF"), {{"ID_ARQUIVOS_GRF", f.id}, {"ID_PACOTE_GRF", f.package},
            {"NOME_ARQUIVO", QString::fromLatin1(f.name)}, {"ARQUIVO", QString::fromLatin1(f.content)}});
    // These two links are what make packages 3 and 7 start ticked in the packages window.
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_GRF"), {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", 3}});
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_GRF"), {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", 7}});
}

// Reads one field's display text for every record, trimmed, so ticks compare as "1" and "0" and
// ids as plain digits.
QStringList column(data::ClientDataSet& cds, const char* field)
{
    QStringList out;
    for (int r = 0; r < cds.recordCount(); ++r)
        out << cds.displayTextAt(r, cds.fieldByName(QString::fromLatin1(field)).index()).trimmed();
    return out;
}

class GraphicsUploadTest : public LabelDbTest {
protected:
    // fill_ is set only while the base builds the plant, so this suite gets a plant with the
    // graphics rows; clearing it afterwards keeps other suites on fillLabelRows.
    static void SetUpTestSuite()
    {
        fill_ = fillGraphics;
        LabelDbTest::SetUpTestSuite();
        fill_ = nullptr;
    }
    void SetUp() override
    {
        LabelDbTest::SetUp();
        // The working folder is moved to a temporary one, so a PORT.INI there is the test's own
        // and never the developer's.
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(cwd_.path()));
        // Key 99 of the IN-clause table starts with one row; the first test expects no number
        // under it once the window has closed.
        LimpaClausulaIn(99);
        InsereClausulaIn(99, 1.0);
    }
    void TearDown() override
    {
        // The old working folder is restored before the base tears down the connection and plant
        // copy.
        QDir::setCurrent(previous_);
        LabelDbTest::TearDown();
    }
    // The port file where the port window keeps it: the settings folder.
    void portFile(const QString& port) { labels::writePortFile(port); }
    // Opens the packages window and lets `operate` act on it.
    void run(const std::function<void(TF_ImpressaoGRF7&)>& operate)
    {
        // The hook hands the window to operate once it shows modally; ShowModal below returns when
        // the window closes.
        hooks.on<TF_ImpressaoGRF7>([&](TF_ImpressaoGRF7& w) { operate(w); });
        std::unique_ptr<TF_ImpressaoGRF7> w(new TF_ImpressaoGRF7());
        // initialize runs before ShowModal, so the window's datasets are open when operate sees
        // them.
        w->initialize();
        w->ShowModal();
    }
    QStringList logRows()
    {
        data::Query q(&db());
        // Ordered by the log's own id, so rows come in the order the files were sent.
        q.setSQL(QStringLiteral("SELECT ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO, USUARIO_IMPRESSAO, "
                                "ESTACAO_TRABALHO, PORTA_IMPRESSAO FROM ARVEN_PCP.ARQUIVOS_GRF_IMPRESSAO "
                                "ORDER BY ID_ARQUIVOS_GRF_IMPRESSAO"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) cells << q.field(i).asString();
            // Each row becomes its cells joined by '|', such as
            // "30|LOGOS|LOGO.GRF|OPERADOR|BALANCA01|COM2".
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Expected dialogs are matched in the order they were given; any mismatch is reported to
    // gtest.
    ui::testing::ScriptedDialogs dialogs{gtestReporter()};
    ui::testing::ModalHooks hooks{gtestReporter()};
    QTemporaryDir cwd_;
    QString previous_;
};

}  // namespace

TEST_F(GraphicsUploadTest, LayoutPackagesArePreselectedAndTheButtonsTick)
{
    run([](TF_ImpressaoGRF7& w) {
        EXPECT_EQ(w.Caption(), QStringLiteral("Impressão Etiquetas GRF"));
        // Packages are listed by id; 3 and 7 start ticked because layout 1 links them, and the
        // cursor rests on the first record.
        EXPECT_EQ(column(*w.Q_Grf, "ID_PACOTE_GRF"), (QStringList{"3", "5", "7", "9"}));
        EXPECT_EQ(column(*w.Q_Grf, "SELECIONADO"), (QStringList{"1", "0", "1", "0"}));
        EXPECT_EQ(w.Q_Grf->recNo(), 1);
        EXPECT_EQ(column(*w.Q_Layout, "DESCRICAO"), QStringList{QStringLiteral("Classificação")});
        EXPECT_EQ(w.PageControl1->ActivePage(), w.tabPacotes);
        EXPECT_TRUE(w.btnConfirmar->isEnabled());
        auto* bar = w.ToolBar1->layout();
        // The toolbar must hold confirm, then port, then exit, left to right.
        EXPECT_LT(bar->indexOf(w.btnConfirmar), bar->indexOf(w.btnPorta));
        EXPECT_LT(bar->indexOf(w.btnPorta), bar->indexOf(w.B_Sair));

        w.b_InverterSelecao->Click();
        // Inverting flips each tick: 1,0,1,0 becomes 0,1,0,1.
        EXPECT_EQ(column(*w.Q_Grf, "SELECIONADO"), (QStringList{"0", "1", "0", "1"}));
        w.b_SelecionarTodos->Click();
        EXPECT_EQ(column(*w.Q_Grf, "SELECIONADO"), (QStringList{"1", "1", "1", "1"}));
        w.b_DesmarcarTodos->Click();
        EXPECT_EQ(column(*w.Q_Grf, "SELECIONADO"), (QStringList{"0", "0", "0", "0"}));
        w.B_Sair->Click();
    });
    // After the window closes, nothing is left under key 99; a missing row and a NULL both read as
    // null through value().
    EXPECT_TRUE(data::isNull(value(QStringLiteral("SELECT NUMERO FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 99"))));
}

TEST_F(GraphicsUploadTest, FilesNeedAPortFileAndAPackageWithFiles)
{
    // The two refusals are expected in this order: no port file first, then a tick only on a
    // package without files.
    dialogs.expect(QStringLiteral("A porta de impressão não foi selecionada!"), ui::mrOk, ui::DialogType::Error);
    dialogs.expect(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"), ui::mrOk,
                   ui::DialogType::Warning);
    run([this](TF_ImpressaoGRF7& w) {
        // Packages are ticked but no port file exists yet, so the error dialog answers this click.
        w.btnConfirmar->Click();  // ticked packages, but no port file
        portFile(QStringLiteral("LPT1"));
        w.b_DesmarcarTodos->Click();
        ASSERT_TRUE(w.Q_Grf->locate(QStringLiteral("ID_PACOTE_GRF"), 5));
        w.Q_Grf->edit();
        w.Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        w.Q_Grf->post();
        w.btnConfirmar->Click();  // a package without files
        // While the window is open, key 1 of the IN-clause table holds exactly one row.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1")).toInt(), 1);
    });
    // Only the packages window ran; the send window opened for neither refusal.
    EXPECT_EQ(hooks.runs(), 1);
}

TEST_F(GraphicsUploadTest, AnUnavailablePortFailsEveryFileAndTheRunEndsWithTheWarning)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("arven.conf"));
    // Port LPT3 is mapped to a path under folders that do not exist, so every write to it must
    // fail.
    os::writeSetting(QStringLiteral("port.LPT3"), dir.filePath(QStringLiteral("sem/pasta/lp2")), settings);
    arven::testing::ScopedSettingsFile ports(settings);
    portFile(QStringLiteral("LPT3"));
    dialogs.expect(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"), ui::mrOk,
                   ui::DialogType::Warning);
    hooks.on<TF_ImpressaoGRF7_Enviar>([](TF_ImpressaoGRF7_Enviar& s) {
        EXPECT_EQ(s.sPorta, QStringLiteral("LPT3"));
        s.btnConfirmar->Click();
        // Each ticked file gets its own failure line in the memo, in list order, and the run ends
        // with the warning dialog.
        EXPECT_EQ(s.Memo1->toPlainText(), QStringLiteral("FALHA: Acesso Negado. Arquivo LOGO.GRF\n"
                                                          "FALHA: Acesso Negado. Arquivo SIF.GRF"));
    });
    run([](TF_ImpressaoGRF7& w) {
        w.b_DesmarcarTodos->Click();
        ASSERT_TRUE(w.Q_Grf->locate(QStringLiteral("ID_PACOTE_GRF"), 3));
        w.Q_Grf->edit();
        w.Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        w.Q_Grf->post();
        w.btnConfirmar->Click();
        EXPECT_EQ(column(*w.Q_GrfItem, "STATUS"), (QStringList{"Falhou", "Falhou"}));
        // Failed files keep status "Falhou" and stay ticked, so a retry sends them again.
        EXPECT_EQ(column(*w.Q_GrfItem, "SELECIONADO"), (QStringList{"1", "1"}));
    });
    // Failures write no log rows.
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(GraphicsUploadTest, ASuccessfulSendWritesTheStoredContentAndLogsEachFile)
{
    portFile(QStringLiteral("COM2"));
    // The per-port store is cleared first because it keeps what earlier sends put there.
    labels::ZplObjectStore& printer = labels::printerStore(QStringLiteral("COM2"));
    printer.clear();
    CapturePorts ports;
    dialogs.expect(QStringLiteral("É Necessário selecionar ao menos um arquivo!"), ui::mrOk, ui::DialogType::Warning);
    dialogs.expect(QStringLiteral("Procedimento de Envio concluído!"), ui::mrOk, ui::DialogType::Information);
    hooks.on<TF_ImpressaoGRF7_Enviar>([](TF_ImpressaoGRF7_Enviar& s) {
        data::ClientDataSet& files = *static_cast<TF_ImpressaoGRF7*>(s.parentWidget())->Q_GrfItem;
        // The send window lists the files of both ticked packages, 3 then 7.
        EXPECT_EQ(column(files, "NOME_ARQUIVO"), (QStringList{"LOGO.GRF", "SIF.GRF", "SELO.GRF"}));
        // Nothing ticked: refused, nothing sent.
        for (files.first(); !files.eof(); files.next()) {
            files.edit();
            files.fieldByName(QStringLiteral("SELECIONADO")).setValue(0);
            files.post();
        }
        // With every file unticked, this click must raise the first warning and send nothing.
        s.btnConfirmar->Click();
        for (int id : {30, 70}) {
            ASSERT_TRUE(files.locate(QStringLiteral("ID_ARQUIVOS_GRF"), id));
            files.edit();
            files.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
            files.post();
        }
        s.btnConfirmar->Click();
        EXPECT_EQ(s.Memo1->toPlainText(), QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!\nSUCESSO: Arquivo SELO.GRF OK!"));
        // Sent files get the success status and the unticked SIF.GRF keeps an empty one; every
        // tick is cleared and the cursor goes back to the first file.
        EXPECT_EQ(column(files, "STATUS"), (QStringList{"Enviado com sucesso!", "", "Enviado com sucesso!"}));
        EXPECT_EQ(column(files, "SELECIONADO"), (QStringList{"0", "0", "0"}));
        EXPECT_EQ(files.recNo(), 1);
    });
    run([](TF_ImpressaoGRF7& w) { w.btnConfirmar->Click(); });
    ASSERT_EQ(ports.ports.size(), 2);
    // COM2 is written to /dev/ttyS1: COM ports count from 1 and the serial devices from 0.
    EXPECT_EQ(ports.ports[0].target, QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(ports.ports[0].bytes, QByteArray("~DGR:LOGO.GRF,00004,001,FF00FF00"));
    EXPECT_EQ(ports.ports[1].bytes, QByteArray("~DGR:SELO.GRF,00001,001,81"));
    // The port is closed and released after the last file.
    EXPECT_TRUE(ports.ports[1].closed && ports.ports[1].released);
    // One log row per sent file, with the logged-in user, the upper-case station name and the
    // port.
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("30|LOGOS|LOGO.GRF|OPERADOR|BALANCA01|COM2"),
                                      QStringLiteral("70|SELOS|SELO.GRF|OPERADOR|BALANCA01|COM2")}));
    // The label preview for COM2 now recalls what was sent there, and only that.
    EXPECT_EQ(printer.names(), (QStringList{QStringLiteral("LOGO.GRF"), QStringLiteral("SELO.GRF")}));
    // The store of another port learns nothing of this send.
    EXPECT_TRUE(labels::printerStore(QStringLiteral("LPT1")).graphic(QStringLiteral("LOGO.GRF")).isNull());
}

TEST_F(GraphicsUploadTest, TheGraphicsTabShowsThePictureOfEachFileOfTheFocusedPackage)
{
    run([](TF_ImpressaoGRF7& w) {
        auto texts = [&] {
            QStringList out;
            for (int i = 0; i < w.lstGraficos->count(); ++i) out << w.lstGraficos->item(i)->text();
            return out;
        };
        // The graphics list fills only while its tab is showing, so it is empty before the tab is
        // chosen.
        EXPECT_EQ(w.lstGraficos->count(), 0);  // filled only while its tab shows
        w.PageControl1->setActivePage(w.tabGraficos);
        // Width comes from bytes per row times 8 and height from total bytes over bytes per row:
        // SIF.GRF, with 2 bytes at 1 per row, is 8 x 2.
        EXPECT_EQ(texts(), (QStringList{QStringLiteral("LOGO.GRF (8 x 4 pontos)"), QStringLiteral("SIF.GRF (8 x 2 pontos)")}));
        // LOGO.GRF: rows FF, 00, FF, 00.
        const QImage logo = w.lstGraficos->item(0)->data(Qt::UserRole).value<QImage>();
        // Pixel index 1 is a set dot: row 0 comes from FF, row 1 from 00, row 2 from FF again.
        EXPECT_EQ(logo.pixelIndex(7, 0), 1);
        EXPECT_EQ(logo.pixelIndex(7, 1), 0);
        EXPECT_EQ(logo.pixelIndex(0, 2), 1);
        EXPECT_FALSE(w.lstGraficos->item(0)->icon().isNull());
        // Moving the cursor on the packages dataset refills the list for the focused package;
        // package 5 has no files, so it empties.
        w.Q_Grf->next();  // package 5 has no files
        EXPECT_EQ(texts(), QStringList());
        w.Q_Grf->next();
        EXPECT_EQ(texts(), QStringList{QStringLiteral("SELO.GRF (8 x 1 pontos)")});
        w.B_Sair->Click();
    });
}

TEST_F(GraphicsUploadTest, AFilePortGetsExactlyTheStoredBytes)
{
    const QString out = cwd_.filePath(QStringLiteral("zebra.prn"));
    // The port file names a plain file path instead of a device.
    portFile(out);
    dialogs.expect(QStringLiteral("Procedimento de Envio concluído!"), ui::mrOk, ui::DialogType::Information);
    hooks.on<TF_ImpressaoGRF7_Enviar>([](TF_ImpressaoGRF7_Enviar& s) { s.btnConfirmar->Click(); });
    run([](TF_ImpressaoGRF7& w) {
        w.b_DesmarcarTodos->Click();
        ASSERT_TRUE(w.Q_Grf->locate(QStringLiteral("ID_PACOTE_GRF"), 3));
        w.Q_Grf->edit();
        w.Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        w.Q_Grf->post();
        w.btnConfirmar->Click();
    });
    // Each file opens the port anew; the last one sent is what the file holds.
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each file reopens the port and replaces its content, so after LOGO.GRF and SIF.GRF the file
    // holds SIF.GRF's exact bytes, line break included.
    EXPECT_EQ(f.readAll(), QByteArray("~DGR:SIF.GRF,00002,001,\r\nC3A5"));
    // The written file is readable neither by its group nor by others.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
    EXPECT_EQ(logRows().size(), 2);
}

// The port window and "&Arquivos" share one port file, in the settings
// folder: the port window shows the port an old PORT.INI of the working
// folder held (taken over once), the operator picks another, and the files
// go there; the old file stays as it was and counts no more.
TEST_F(GraphicsUploadTest, ThePortWindowsChoiceIsWhereTheFilesGo)
{
    {
        QFile old(cwd_.filePath(QStringLiteral("PORT.INI")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // An old-style port file in the working folder, which the port window takes over the first
        // time.
        old.write("[PORTA] LPT4");
    }
    hooks.on<TF_PortaImpressao7>([](TF_PortaImpressao7& p) {
        EXPECT_EQ(p.ComboBox1->currentText(), QStringLiteral("LPT4"));
        // The operator replaces the port taken over from PORT.INI with COM2.
        p.ComboBox1->setEditText(QStringLiteral("COM2"));
        p.B_OK->Click();
    });
    QString sentTo;
    // This hook only records the port the send window received; it clicks nothing, so no file is
    // sent.
    hooks.on<TF_ImpressaoGRF7_Enviar>([&](TF_ImpressaoGRF7_Enviar& s) { sentTo = s.sPorta; });
    run([](TF_ImpressaoGRF7& w) {
        w.btnPorta->Click();
        w.btnConfirmar->Click();
    });
    EXPECT_EQ(sentTo, QStringLiteral("COM2"));
    QFile kept(labels::portFilePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[PORTA] COM2"));
    // The new port file sits beside the settings file, not in the working folder.
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(os::settingsFilePath()).absolutePath());
    QFile old(cwd_.filePath(QStringLiteral("PORT.INI")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old PORT.INI is left unchanged, though it no longer decides the port.
    EXPECT_EQ(old.readAll(), QByteArray("[PORTA] LPT4"));
}

TEST_F(GraphicsUploadTest, GenericIsAnInvalidPortForEveryFile)
{
    // GENERIC is not a port the send loop accepts.
    portFile(QStringLiteral("GENERIC"));
    CapturePorts ports;
    dialogs.expect(QStringLiteral("Porta inválida! (GENERIC)"), ui::mrOk, ui::DialogType::Error);
    dialogs.expect(QStringLiteral("Porta inválida! (GENERIC)"), ui::mrOk, ui::DialogType::Error);
    // One "Porta inválida!" error per ticked file comes before this final warning, which is
    // checked with the default answer and type.
    dialogs.expect(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
    hooks.on<TF_ImpressaoGRF7_Enviar>([](TF_ImpressaoGRF7_Enviar& s) {
        data::ClientDataSet& files = *static_cast<TF_ImpressaoGRF7*>(s.parentWidget())->Q_GrfItem;
        // SELO.GRF is unticked, leaving two files and so two error dialogs.
        ASSERT_TRUE(files.locate(QStringLiteral("ID_ARQUIVOS_GRF"), 70));
        files.edit();
        files.fieldByName(QStringLiteral("SELECIONADO")).setValue(0);
        files.post();
        s.btnConfirmar->Click();
        EXPECT_EQ(s.Memo1->toPlainText(), QStringLiteral("FALHA: Operation aborted. Arquivo LOGO.GRF\n"
                                                          "FALHA: Operation aborted. Arquivo SIF.GRF"));
    });
    run([](TF_ImpressaoGRF7& w) { w.btnConfirmar->Click(); });
    // No port was ever opened.
    EXPECT_TRUE(ports.ports.isEmpty());
}

// A stored file the renderer refuses (a row width past its limits) is not
// sent: the memo names the refusal, the other files still go out, and the
// preview's memory of the port gets only what was sent.
TEST_F(GraphicsUploadTest, AStoredFilePastTheRendererLimitsIsReportedAndNotSent)
{
    // The stored graphics are the plant owner's to add.
    testing_backend::fillCopy(file_, [](data::Connection& owner) {
        // fillCopy adds the rows to this test's plant copy after SetUp made it, so no other test
        // sees package 11.
        row(owner, QStringLiteral("ARVEN_PCP.PACOTE_GRF"), {{"ID_PACOTE_GRF", 11}, {"DESCRICAO", QStringLiteral("HOSTIL")}});
        row(owner, QStringLiteral("ARVEN_PCP.ARQUIVOS_GRF"), {{"ID_ARQUIVOS_GRF", 110}, {"ID_PACOTE_GRF", 11},
            {"NOME_ARQUIVO", QStringLiteral("BAD.GRF")}, {"ARQUIVO", QStringLiteral("~DGR:BAD.GRF,00001,268435456,FF")}});
        row(owner, QStringLiteral("ARVEN_PCP.ARQUIVOS_GRF"), {{"ID_ARQUIVOS_GRF", 111}, {"ID_PACOTE_GRF", 11},
            {"NOME_ARQUIVO", QStringLiteral("GOOD.GRF")}, {"ARQUIVO", QStringLiteral("~DGR:GOOD.GRF,00001,001,81")}});
    });
    portFile(QStringLiteral("COM2"));
    labels::ZplObjectStore& printer = labels::printerStore(QStringLiteral("COM2"));
    printer.clear();
    CapturePorts ports;
    dialogs.expect(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"), ui::mrOk,
                   ui::DialogType::Warning);
    hooks.on<TF_ImpressaoGRF7_Enviar>([](TF_ImpressaoGRF7_Enviar& s) {
        s.btnConfirmar->Click();
        EXPECT_EQ(s.Memo1->toPlainText(),
                  QStringLiteral("FALHA: Etiqueta recusada: ~DG: 268435456 bytes por linha (limite 4000). Arquivo BAD.GRF\n"
                                 "SUCESSO: Arquivo GOOD.GRF OK!"));
    });
    run([](TF_ImpressaoGRF7& w) {
        w.b_DesmarcarTodos->Click();
        ASSERT_TRUE(w.Q_Grf->locate(QStringLiteral("ID_PACOTE_GRF"), 11));
        w.Q_Grf->edit();
        w.Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        w.Q_Grf->post();
        w.btnConfirmar->Click();
        // The refusal fails only its own file; GOOD.GRF is still sent and marked.
        EXPECT_EQ(column(*w.Q_GrfItem, "STATUS"), (QStringList{"Falhou", "Enviado com sucesso!"}));
    });
    ASSERT_EQ(ports.ports.size(), 1);
    EXPECT_EQ(ports.ports[0].bytes, QByteArray("~DGR:GOOD.GRF,00001,001,81"));
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("111|HOSTIL|GOOD.GRF|OPERADOR|BALANCA01|COM2")});
    // The store of COM2 remembers only the file that went out.
    EXPECT_EQ(printer.names(), QStringList{QStringLiteral("GOOD.GRF")});
}
