// TF_ImpressaoGRF7_Enviar: sending the chosen printer graphics files.
#include "labels/graphics_send_window.h"

#include "labels/graphics_upload_window.h"
#include "zpl/zpl_object_store.h"
#include "zpl/zpl_render.h"
#include "labels/port_output.h"
#include "platform/data/errors.h"
#include "platform/os/codepage.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

#include <QVBoxLayout>

namespace arven {

namespace {
// These field names are shared by the grid columns and by the code that reads the tick and writes
// the status, so both refer to the same columns of the parent's file list.
const QString kSelecionado = QStringLiteral("SELECIONADO");
const QString kStatus = QStringLiteral("STATUS");
}  // namespace

TF_ImpressaoGRF7_Enviar::TF_ImpressaoGRF7_Enviar(TF_ImpressaoGRF7* packages)
    : TCF_Single_Form7(packages), packages_(packages)
{
    setObjectName(QStringLiteral("F_ImpressaoGRF7_Enviar"));
    setCaption(QStringLiteral("Selecionar Arquivos"));
    resize(640, 440);

    // Fetches one stored file by id. The window owns the query through arqGrf_ and exposes it as
    // Q_ArqGRF, which sendCurrent reopens and closes for each file.
    arqGrf_ = std::make_unique<data::Query>(mainConnection(), QStringLiteral("Q_ArqGRF"));
    arqGrf_->setSQL(QStringLiteral("SELECT ARQUIVO FROM ARVEN_PCP.ARQUIVOS_GRF WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF"));
    // The id is bound as a float because sendCurrent passes the row's ID_ARQUIVOS_GRF through
    // asFloat.
    arqGrf_->paramByName(QStringLiteral("ID_ARQUIVOS_GRF")).setDataType(data::FieldType::Float);
    Q_ArqGRF = arqGrf_.get();

    btnConfirmar = addToolButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"),
                                 QStringLiteral("Envia .GRF para a Impressora"), QStringLiteral("imprime"));
    btnConfirmar->OnClick = [this] { btnConfirmarClick(); };

    grdGRFItem = new ui::Panel(this, QStringLiteral("grdGRFItem"));
    auto* box = new QVBoxLayout(grdGRFItem);
    box->setContentsMargins(0, 0, 0, 0);
    grdGRFItemDBTV = new ui::GridView(grdGRFItem, QStringLiteral("grdGRFItemDBTV"));
    box->addWidget(grdGRFItemDBTV);
    // The grid edits the parent window's file list directly, so ticks and statuses written here
    // land in the dataset the parent reopened just before showing this window.
    grdGRFItemDBTV->setDataSource(packages_->ds_GrfItem);
    // A checked box stores 1 and an unchecked one 0, the values the send code tests with == 1.
    // Only this column is editable; the others are read-only.
    grdGRFItemDBTV->addColumn(QStringLiteral("grdGRFItemDBTVSELECIONADO"), kSelecionado, QString(), 30)->setCheckBox(1, 0);
    grdGRFItemDBTV->addColumn(QStringLiteral("grdGRFItemDBTVNOME_ARQUIVO"), QStringLiteral("NOME_ARQUIVO"),
                              QStringLiteral("Arquivo GRF"), 160)->setReadOnly(true);
    grdGRFItemDBTV->addColumn(QStringLiteral("grdGRFItemDBTVID_ARQUIVOS_GRF"), QStringLiteral("ID_ARQUIVOS_GRF"),
                              QStringLiteral("ID"), 60)->setReadOnly(true);
    grdGRFItemDBTV->addColumn(QStringLiteral("grdGRFItemDBTVDESCRICAO_PACOTE"), QStringLiteral("DESCRICAO_PACOTE"),
                              QStringLiteral("Pacote"), 160)->setReadOnly(true);
    grdGRFItemDBTV->addColumn(QStringLiteral("grdGRFItemDBTVSTATUS"), kStatus, QStringLiteral("Status"), 160)
        ->setReadOnly(true);
    grdGRFItemDBTV->setOptionsEditing(true);
    grdGRFItemDBTV->setOptionsInserting(false);
    grdGRFItemDBTV->setOptionsDeleting(false);
    clientLayout()->addWidget(grdGRFItem, 1);

    // Log with one SUCESSO or FALHA line per file, cleared at the start of each send.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFixedHeight(120);
    clientLayout()->addWidget(Memo1);
}

TF_ImpressaoGRF7_Enviar::~TF_ImpressaoGRF7_Enviar()
{
    releaseControls();
}

// Only the status changes. SELECIONADO stays ticked, so a row that failed is sent again by the
// next click, while rows that succeeded are not.
void TF_ImpressaoGRF7_Enviar::markFailed(const QString& line)
{
    data::ClientDataSet* files = packages_->Q_GrfItem;
    Memo1->appendPlainText(line);
    files->edit();
    files->fieldByName(kStatus).setValue(QStringLiteral("Falhou"));
    files->post();
}

bool TF_ImpressaoGRF7_Enviar::sendCurrent(const QString& estacao)
{
    data::ClientDataSet* files = packages_->Q_GrfItem;
    const QString nome = files->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
    // Closes Q_ArqGRF on every way out of this method, whether by return or by exception, so the
    // next row's open starts on a closed query with a fresh parameter.
    struct CloseFile {
        data::Query& q;
        ~CloseFile() { q.close(); }
    } closeFile{*Q_ArqGRF};
    try {
        if (sPorta == QLatin1String("GENERIC")) {
            ui::MessageDlg(QStringLiteral("Porta inválida! (") + sPorta + QStringLiteral(")"), ui::DialogType::Error,
                           ui::mbOK);
            throw EAbort();
        }
        // "TSPRN" and "PRN" are the default printer here, whose text is the
        // plant's code page; any other port takes UTF-8.
        const bool defaultPrinter = sPorta == QLatin1String("TSPRN") || sPorta == QLatin1String("PRN");
        Q_ArqGRF->paramByName(QStringLiteral("ID_ARQUIVOS_GRF")).setValue(
            files->fieldByName(QStringLiteral("ID_ARQUIVOS_GRF")).asFloat());
        Q_ArqGRF->open();
        // A missing file row sends empty content instead of failing.
        const QString content = Q_ArqGRF->eof() ? QString() : Q_ArqGRF->field(0).asString();
        // Exactly as stored: no line end, nothing before or after.
        const QByteArray bytes = defaultPrinter ? os::toWindows1252(content) : content.toUtf8();
        // The file is read as the printer would before it goes out: one the
        // renderer refuses (a size past its limits) is not sent, and the
        // printer's memory the preview keeps changes only once it is.
        labels::ZplObjectStore memory = labels::printerStore(sPorta);
        // Pages are rendered at 203 dpi only to check them. The first page with a refusal marks
        // the row failed and ends here, before any port is opened, and the copied store is
        // dropped.
        for (const labels::ZplLabelImage& page : labels::renderZplLabels(bytes, 203, &memory)) {
            if (page.refusal.isEmpty()) continue;
            markFailed(QStringLiteral("FALHA: ") + page.refusal + QStringLiteral(". Arquivo ") + nome);
            return false;
        }
        // The TSPRN and PRN ports go to the system default printer; any other port name is turned
        // into a device path.
        std::unique_ptr<labels::PortChannel> port = defaultPrinter
            ? labels::portService().defaultPrinter()
            : labels::portService().device(labels::portDevicePath(sPorta));
        try {
            // Only the open is guarded here, so a denied open gets its own message. A PortError
            // from write or close reaches the outer handler with its detail.
            port->open();
        } catch (const labels::PortError&) {
            markFailed(QStringLiteral("FALHA: Acesso Negado. Arquivo ") + nome);
            return false;
        }
        port->write(bytes);
        port->close();
        // The preview of labels for this port now finds the graphic, as the printer does.
        labels::printerStore(sPorta) = std::move(memory);

        Memo1->appendPlainText(QStringLiteral("SUCESSO: Arquivo ") + nome + QStringLiteral(" OK!"));
        files->edit();
        // Unticks the sent row so that a retry resends only the failures.
        files->fieldByName(kSelecionado).setValue(0);
        files->fieldByName(kStatus).setValue(QStringLiteral("Enviado com sucesso!"));
        files->post();

        // One anonymous PL/SQL block inserts the log row with the sequence's next id, the server
        // time and the trimmed user, then commits. It runs only after the file reached the port.
        data::Query log(mainConnection());
        log.setSQL(QStringList{
            QStringLiteral("begin"),
            QStringLiteral("  insert into arven_pcp.arquivos_grf_impressao"),
            QStringLiteral("    (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo, data_impressao, "
                           "usuario_impressao, estacao_trabalho, porta_impressao)"),
            QStringLiteral("  values"),
            QStringLiteral("    (arven_pcp.sq_arquivos_grf_impressao.nextval, :id_arquivos_grf, :descricao_pacote, "
                           ":nome_arquivo, sysdate, trim(user), :estacao_trabalho, :porta_impressao);"),
            QStringLiteral("  commit;"),
            QStringLiteral("end;")});
        // The logged id, package and file name come from the current row; the station and port
        // come from this run.
        log.paramByName(QStringLiteral("id_arquivos_grf")).setAsFloat(files->fieldByName(QStringLiteral("ID_ARQUIVOS_GRF")).asFloat());
        log.paramByName(QStringLiteral("descricao_pacote")).setAsString(files->fieldByName(QStringLiteral("DESCRICAO_PACOTE")).asString());
        log.paramByName(QStringLiteral("nome_arquivo")).setAsString(nome);
        log.paramByName(QStringLiteral("estacao_trabalho")).setAsString(estacao);
        log.paramByName(QStringLiteral("porta_impressao")).setAsString(sPorta);
        log.execSQL();
        return true;
    } catch (const labels::PortError& e) {
        markFailed(QStringLiteral("FALHA: ") + e.detail() + QStringLiteral(". Arquivo ") + nome);
    } catch (const Exception& e) {
        markFailed(QStringLiteral("FALHA: ") + e.message() + QStringLiteral(". Arquivo ") + nome);
    }
    return false;
}

// Checks for at least one ticked row, then walks every row with the cursor and sends the ticked
// ones, counting failures to choose the final message.
void TF_ImpressaoGRF7_Enviar::btnConfirmarClick()
{
    data::ClientDataSet* files = packages_->Q_GrfItem;
    Memo1->clear();
    bool any = false;
    // Reads values by record index without moving the cursor, and stops at the first ticked row.
    for (int r = 0; r < files->recordCount() && !any; ++r)
        any = data::valueToInteger(files->valueAt(r, files->fieldByName(kSelecionado).index())) == 1;
    if (!any) {
        ui::MessageDlg(QStringLiteral("É Necessário selecionar ao menos um arquivo!"), ui::DialogType::Warning, ui::mbOK);
        return;
    }
    // The station name is read once and stamped on every log row of this run.
    const QString estacao = NomeComputador();
    int failures = 0;
    for (files->first(); !files->eof(); files->next()) {
        if (files->fieldByName(kSelecionado).asInteger() != 1) continue;
        if (!sendCurrent(estacao)) ++failures;
    }
    // Puts the cursor back on the first row after the walk left it at the end.
    files->first();
    if (failures != 0)
        ui::MessageDlg(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"),
                       ui::DialogType::Warning, ui::mbOK);
    else
        ui::MessageDlg(QStringLiteral("Procedimento de Envio concluído!"), ui::DialogType::Information, ui::mbOK);
}

}  // namespace arven
