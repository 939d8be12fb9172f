#include "eartag/lot_list_window.h"

#include "eartag/grid_styles.h"
#include "eartag/lot_detail_window.h"
#include "eartag/sequence_history_window.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/os/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <functional>

namespace arven {

TF_ManutencaoBrincos* F_ManutencaoBrincos = nullptr;

namespace {

data::Connection* mainConnection()
{
    if (!Global_Library) throw Exception(QStringLiteral("The connection module does not exist"));
    return &Global_Library->DBXConnection;
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

// A flag of the operator's row; no row reads as 0.
double flagOf(data::Query& q, const char* name)
{
    if (!q.active() || q.eof()) return 0;
    return q.fieldByName(QString::fromLatin1(name)).asFloat();
}

// Calls `handler` when focus moves from the watched control to another
// control. Another window taking the focus (a message box, another program)
// or a popup opening is not leaving the control.
class LeaveFilter : public QObject {
public:
    LeaveFilter(QWidget* watched, std::function<void()> handler) : QObject(watched), handler_(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ui::invoke(handler_);
        }
        return false;
    }

private:
    std::function<void()> handler_;
};

void paintRed(ui::SpeedButton* b)
{
    b->setFontColor(Qt::red);
    b->setStyleSheet(b->styleSheet().replace(QStringLiteral("#000080"), QStringLiteral("#FF0000")));
}

}  // namespace

TF_ManutencaoBrincos::TF_ManutencaoBrincos(QWidget* owner) : TCF_EntryGrid7(mainConnection(), owner)
{
    setObjectName(QStringLiteral("F_ManutencaoBrincos"));
    setCaption(QStringLiteral("Consulta de Rastreabilidade"));
    resize(900, 600);

    data::Connection* c = connection();

    // --- toolbar ---
    B_Altera->setCaption(QStringLiteral("&Detalhe"));
    ToolButton1 = addToolSeparator(QStringLiteral("ToolButton1"));
    b_historicoReorganizacao =
        addToolButton(QStringLiteral("b_historicoReorganizacao"), QStringLiteral("&Histórico"),
                      QStringLiteral("Lista os Históricos de Reorganização das Sequências"), QStringLiteral("localiza"));
    b_Reorganizar = addToolButton(QStringLiteral("b_Reorganizar"), QStringLiteral("&Reorganizar Sequência de Abate"),
                                  QStringLiteral("Reorganizar Sequencia de Abate"), QStringLiteral("altera"));
    b_Reorganizar->setFixedWidth(195);
    paintRed(b_Reorganizar);
    b_DesfazerReorganizacao =
        addToolButton(QStringLiteral("b_DesfazerReorganizacao"), QStringLiteral("D&esfazer Reorganização Sequência"),
                      QStringLiteral("Desfaz a Reorganização da Sequencia de Abate"), QStringLiteral("exclui"));
    b_DesfazerReorganizacao->setFixedWidth(220);
    paintRed(b_DesfazerReorganizacao);
    B_Novo->setVisible(false);
    B_Exclui->setVisible(false);
    B_Print->setVisible(false);
    Template_Separator3->setVisible(false);

    B_Altera->OnClick = [this] { B_AlteraClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    b_Reorganizar->OnClick = [this] { b_ReorganizarClick(); };
    b_DesfazerReorganizacao->OnClick = [this] { b_DesfazerReorganizacaoClick(); };
    b_historicoReorganizacao->OnClick = [this] { b_historicoReorganizacaoClick(); };

    // --- company list ---
    qEmpresa_ = std::make_unique<data::Query>(c, QStringLiteral("Q_Empresa"));
    qEmpresa_->setSQL(QStringList{
        QStringLiteral("SELECT CODIGO_EMPRESA,"),
        QStringLiteral("       TO_CHAR(CODIGO_EMPRESA, '09') || ' - ' || RAZAO_SOCIAL AS RAZAO_SOCIAL"),
        QStringLiteral("  FROM ARVEN_FIS.EMPRESA"),
        QStringLiteral(" WHERE ARVEN.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"),
        QStringLiteral(" ORDER BY 2"),
    });
    dspEmpresa_ = std::make_unique<data::Provider>(qEmpresa_.get(), QStringLiteral("dsp_Empresa"));
    cdsEmpresa_ = std::make_unique<data::ClientDataSet>(QStringLiteral("cds_Empresa"));
    cdsEmpresa_->setProvider(dspEmpresa_.get());
    dsEmpresa_ = std::make_unique<data::DataSource>(cdsEmpresa_.get(), QStringLiteral("ds_Empresa"));
    Q_Empresa = qEmpresa_.get();
    dsp_Empresa = dspEmpresa_.get();
    cds_Empresa = cdsEmpresa_.get();
    ds_Empresa = dsEmpresa_.get();

    // --- the lot list ---
    Main_QRY->setSQL(QStringList{
        QStringLiteral("SELECT OC.CODIGO_EMPRESA,"),
        QStringLiteral("       L.DATA,"),
        QStringLiteral("       SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(OC.ID_ORDEM_COMPRA_GADO), 1, 200) AS PROPRIEDADE_RURAL,"),
        QStringLiteral("       SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(OC.ID_ORDEM_COMPRA_GADO), 1, 200) AS PECUARISTA,"),
        QStringLiteral("       L.ID_LOTE_ABATE,"),
        QStringLiteral("       OC.ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("       L.SEQUENCIA,"),
        QStringLiteral("       L.NUMERO_LOTE,"),
        QStringLiteral("       DA.SIGLA AS SIGLA_PROCEDENCIA,"),
        QStringLiteral("       DA.UTILIZA_CRONOLOGIA,"),
        QStringLiteral("       (SELECT SUM(I.QUANTIDADE)"),
        QStringLiteral("          FROM ARVEN_PEC.LOTE_ABATE_CURRAL LC, ARVEN_PEC.ITEM_RECEBIMENTO_GADO I"),
        QStringLiteral("         WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE"),
        QStringLiteral("           AND I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral("           AND LC.RASTREADO = 1) AS TOTAL_RECEBIDO,"),
        QStringLiteral("       L.ID_DESTINO_ABATE,"),
        QStringLiteral("       CASE WHEN L.DATA_ENCERRAMENTO IS NOT NULL AND L.USUARIO_ENCERRAMENTO IS NOT NULL"),
        QStringLiteral("            THEN 1 ELSE 0 END AS ABATE_ENCERRADO"),
        QStringLiteral("  FROM ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.ORDEM_COMPRA_GADO OC, ARVEN_PEC.DESTINO_ABATE DA"),
        QStringLiteral(" WHERE OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND DA.ID_DESTINO_ABATE(+) = L.ID_DESTINO_ABATE"),
        QStringLiteral("   AND OC.CODIGO_EMPRESA = :empresa"),
        QStringLiteral("   AND L.DATA = :data"),
        QStringLiteral(" ORDER BY L.SEQUENCIA"),
    });
    Main_QRY->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    Main_QRY->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::DateTime);

    // --- single statements ---
    qVerificaAbate_ = std::make_unique<data::Query>(c, QStringLiteral("Q_VerificaAbate"));
    qVerificaAbate_->setSQL(QStringList{
        QStringLiteral("SELECT LO.ID_LOTE_ABATE"),
        QStringLiteral("  FROM ARVEN_PEC.ITEM_RECEBIMENTO_GADO I, ARVEN_PEC.LOTE_ABATE_CURRAL L, ARVEN_PEC.GTA G,"),
        QStringLiteral("       ARVEN_PEC.LOTE_ABATE LO, ARVEN_PEC.ORDEM_COMPRA_GADO OC"),
        QStringLiteral(" WHERE L.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral("   AND G.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"),
        QStringLiteral("   AND LO.ID_LOTE_ABATE = L.ID_LOTE_ABATE"),
        QStringLiteral("   AND OC.ID_ORDEM_COMPRA_GADO = LO.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND OC.CODIGO_EMPRESA = G.CODIGO_EMPRESA"),
        QStringLiteral("   AND L.RASTREADO = 1"),
        QStringLiteral("   AND OC.DATA_ABATE = :DATA_ABATE"),
        QStringLiteral("   AND G.CODIGO_EMPRESA = :EMPRESA"),
        QStringLiteral("   AND LO.DATA_ENCERRAMENTO IS NULL"),
    });
    qVerificaAbate_->paramByName(QStringLiteral("DATA_ABATE")).setDataType(data::FieldType::DateTime);
    qVerificaAbate_->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);

    qVerificaPermissao_ = std::make_unique<data::Query>(c, QStringLiteral("Q_VerificaPermissao"));
    qVerificaPermissao_->setSQL(QStringList{
        QStringLiteral("SELECT VISUALIZA_RASTREABILIDADE, PERMITE_IMP_ETQ_MAN_BRINCO, PERMITE_REORGANIZAR_SEQ_ABATE"),
        QStringLiteral("  FROM ARVEN_RH.FUNCIONARIO"),
        QStringLiteral(" WHERE USERNAME = :USUARIO"),
    });
    qVerificaPermissao_->paramByName(QStringLiteral("USUARIO")).setDataType(data::FieldType::String);

    qVerificaSequencia_ = std::make_unique<data::Query>(c, QStringLiteral("Q_VerificaSequenciaOrganizada"));
    qVerificaSequencia_->setSQL(QStringList{
        QStringLiteral("SELECT 1 AS POSSUI_REORGANIZACAO"),
        QStringLiteral("  FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE H"),
        QStringLiteral(" WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"),
        QStringLiteral("   AND H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE"),
        QStringLiteral("   AND L.DATA = :DATA_ABATE"),
        QStringLiteral("   AND H.REORGANIZAR_SEQUENCIA = 1"),
        QStringLiteral("   AND R.CODIGO_EMPRESA = :EMPRESA"),
    });
    qVerificaSequencia_->paramByName(QStringLiteral("DATA_ABATE")).setDataType(data::FieldType::DateTime);
    qVerificaSequencia_->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);

    qReorganiza_ = std::make_unique<data::Query>(c, QStringLiteral("Q_ReorganizaSeq"));
    qReorganiza_->setSQL(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("  ARVEN_PEC.PKG_REGISTRO_ABATE.REORGANIZA_SEQUENCIA(:DATA, :CODIGO_EMPRESA);"),
        QStringLiteral("  COMMIT;"),
        QStringLiteral("END;"),
    });
    qDesfazer_ = std::make_unique<data::Query>(c, QStringLiteral("Q_DesfazerReorganizacaoSequencia"));
    qDesfazer_->setSQL(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("  ARVEN_PEC.PKG_REGISTRO_ABATE.desfazer_reorganizacao_seq(:DATA, :CODIGO_EMPRESA);"),
        QStringLiteral("  COMMIT;"),
        QStringLiteral("END;"),
    });
    Q_VerificaAbate = qVerificaAbate_.get();
    Q_VerificaPermissao = qVerificaPermissao_.get();
    Q_VerificaSequenciaOrganizada = qVerificaSequencia_.get();
    Q_ReorganizaSeq = qReorganiza_.get();
    Q_DesfazerReorganizacaoSequencia = qDesfazer_.get();

    // --- filter panel ---
    Panel1 = new TavFiltro(this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    Panel1->PalvorinOptions().setMainTable(Main_CDS);
    Panel1->PalvorinOptions().setSearchChace(false);
    Panel1->PalvorinOptions().setMsgNotFound(QStringLiteral("<...>"));
    Panel1->PalvorinOptions().setShowMessage(false);
    Panel1->OnParam = [this](QObject* sender) { Panel1Param(sender); };
    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"), QStringLiteral("Empresa"));
    Label1->setGeometry(8, 5, 120, 16);
    DBLookupComboBoxEmpresa = new TDBLookupComboBox(Panel1, QStringLiteral("DBLookupComboBoxEmpresa"));
    DBLookupComboBoxEmpresa->setGeometry(8, 22, 360, 22);
    DBLookupComboBoxEmpresa->setListSource(ds_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                                           QStringLiteral("RAZAO_SOCIAL"));
    Label2 = new ui::Label(Panel1, QStringLiteral("Label2"), QStringLiteral("Data do Abate"));
    Label2->setGeometry(380, 5, 120, 16);
    cxDateEditDataAbate = new ui::DateEdit(Panel1, QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(380, 22, 100, 22);
    new LeaveFilter(cxDateEditDataAbate, [this] { cxDateEditDataAbateExit(); });
    clientLayout()->addWidget(Panel1);

    // --- the grid ---
    cds_brincos = new ui::Panel(this, QStringLiteral("cds_brincos"));
    auto* gridLayout = new QVBoxLayout(cds_brincos);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    cds_brincosDBTableView1 = new ui::GridView(cds_brincos, QStringLiteral("cds_brincosDBTableView1"));
    gridLayout->addWidget(cds_brincosDBTableView1);
    cds_brincosDBTableView1->setDataSource(Main_DTS);
    cds_brincosDBTableView1SEQUENCIA = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1SEQUENCIA"), QStringLiteral("SEQUENCIA"), QStringLiteral("Sequência"), 100);
    cds_brincosDBTableView1PECUARISTA = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1PECUARISTA"), QStringLiteral("PECUARISTA"), QStringLiteral("Pecuarista"), 318);
    cds_brincosDBTableView1PROPRIEDADE_RURAL = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1PROPRIEDADE_RURAL"), QStringLiteral("PROPRIEDADE_RURAL"),
        QStringLiteral("Propriedade Rural"), 281);
    cds_brincosDBTableView1ID_ORDEM_COMPRA_GADO = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1ID_ORDEM_COMPRA_GADO"), QStringLiteral("ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("OC"), 81);
    for (ui::GridColumn* col : cds_brincosDBTableView1->columns()) {
        col->setHeaderAlignment(Qt::AlignCenter);
        col->setReadOnly(true);
    }
    cds_brincosDBTableView1->setOptionsEditing(false);
    cds_brincosDBTableView1->setOptionsInserting(false);
    cds_brincosDBTableView1->setOptionsDeleting(false);
    cds_brincosDBTableView1->setOptionsAutoWidth(true);
    cds_brincosDBTableView1->OnDblClick = [this] { cds_brincosDBTableView1DblClick(); };
    clientLayout()->addWidget(cds_brincos, 1);
    PrintGrid->setCurrentLink(cds_brincosDBTableView1);
}

TF_ManutencaoBrincos::~TF_ManutencaoBrincos()
{
    // Controls bound to the company list go before it.
    releaseControls();
    if (F_ManutencaoBrincos == this) F_ManutencaoBrincos = nullptr;
}

bool TF_ManutencaoBrincos::PermiteReorganizar() const
{
    return flagOf(*Q_VerificaPermissao, "PERMITE_REORGANIZAR_SEQ_ABATE") == 1;
}

bool TF_ManutencaoBrincos::PermiteImprimir() const
{
    return flagOf(*Q_VerificaPermissao, "PERMITE_IMP_ETQ_MAN_BRINCO") != 0;
}

QVariant TF_ManutencaoBrincos::selectedCompany() const
{
    const QVariant key = DBLookupComboBoxEmpresa->KeyValue();
    if (data::isNull(key)) return {};
    return data::valueToFloat(key);
}

void TF_ManutencaoBrincos::FormCreate()
{
    TCF_EntryGrid7::FormCreate();
    if (Global_Library) applyGridStyleSheet(*cds_brincosDBTableView1, Global_Library->Default);
}

void TF_ManutencaoBrincos::arrangeToolBar()
{
    // Left to right as the operator expects them; each starts where the one
    // before ends (the 1-pixel white strip puts the first separator at 1).
    auto* bar = static_cast<QHBoxLayout*>(ToolBar1->layout());
    const QList<QWidget*> order{Panel_Separator_1, Template_Separator1, B_Altera,
                                B_Localiza, Template_Separator2, B_Sair,
                                ToolButton1, b_historicoReorganizacao, b_Reorganizar,
                                b_DesfazerReorganizacao};
    for (QWidget* w : order) bar->removeWidget(w);
    int at = 0;
    for (QWidget* w : order) bar->insertWidget(at++, w);
}

void TF_ManutencaoBrincos::FormShow()
{
    TCF_EntryGrid7::FormShow();
    arrangeToolBar();
    cxDateEditDataAbate->setDate(os::localClock().now().date());
    DBLookupComboBoxEmpresa->setKeyValue(EmpresaAtual());
    cds_Empresa->open();
    Q_VerificaPermissao->close();
    Q_VerificaPermissao->paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioBanco());
    Q_VerificaPermissao->open();
    Permitido = flagOf(*Q_VerificaPermissao, "VISUALIZA_RASTREABILIDADE") == 1;
    B_LocalizaClick();
}

void TF_ManutencaoBrincos::PassaParametroMainQry()
{
    // No company or no date: the list is empty rather than an error.
    Main_QRY->paramByName(QStringLiteral("EMPRESA")).setValue(selectedCompany());
    Main_QRY->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    Main_QRY->paramByName(QStringLiteral("DATA")).setValue(dateParam(cxDateEditDataAbate->Date()));
    Main_QRY->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::DateTime);
}

void TF_ManutencaoBrincos::Panel1Param(QObject*)
{
    PassaParametroMainQry();
}

void TF_ManutencaoBrincos::B_LocalizaClick()
{
    Main_CDS->close();
    PassaParametroMainQry();
    Main_CDS->open();

    data::Query& q = *Q_VerificaSequenciaOrganizada;
    q.close();
    q.paramByName(QStringLiteral("EMPRESA")).setValue(selectedCompany());
    q.paramByName(QStringLiteral("DATA_ABATE")).setValue(dateParam(cxDateEditDataAbate->Date()));
    q.open();
    b_DesfazerReorganizacao->setEnabled(!q.eof() && q.fieldByName(QStringLiteral("POSSUI_REORGANIZACAO")).asFloat() == 1);
}

void TF_ManutencaoBrincos::cxDateEditDataAbateExit()
{
    B_LocalizaClick();
}

void TF_ManutencaoBrincos::Main_CDSAfterOpen()
{
    TCF_EntryGrid7::Main_CDSAfterOpen();
    if (data::isNull(selectedCompany())) return;

    // The first lot's date; an empty list has none and the check finds nothing.
    QVariant lotDate;
    if (!Main_CDS->isEmpty()) lotDate = Main_CDS->fieldByName(QStringLiteral("DATA")).value();
    data::Query& q = *Q_VerificaAbate;
    q.close();
    q.paramByName(QStringLiteral("DATA_ABATE")).setValue(lotDate);
    q.paramByName(QStringLiteral("EMPRESA")).setValue(selectedCompany());
    q.open();
    if (!q.eof()) {
        b_Reorganizar->setVisible(false);
        b_DesfazerReorganizacao->setVisible(false);
        ui::MessageBox(QStringLiteral("Ainda não terminou o abate dos animais rastreados nesta data (")
                           + dayText(data::valueToDateTime(lotDate).date()) + QStringLiteral(") !"),
                       ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    const bool allowed = Permitido && PermiteReorganizar();
    b_Reorganizar->setVisible(allowed);
    b_DesfazerReorganizacao->setVisible(allowed);
}

void TF_ManutencaoBrincos::B_AlteraClick()
{
    // The filter panel's clear closes the list but leaves the button as it
    // was: without a current lot there is nothing to open.
    if (!Main_CDS->active() || Main_CDS->isEmpty()) return;
    auto* detail = new TF_ManutencaoBrincosDetalhe();
    F_ManutencaoBrincosDetalhe = detail;
    // Released once pending window messages are processed, also on failure.
    struct Release {
        TF_ManutencaoBrincosDetalhe* w;
        ~Release()
        {
            if (F_ManutencaoBrincosDetalhe == w) F_ManutencaoBrincosDetalhe = nullptr;
            w->deleteLater();
        }
    } release{detail};
    detail->Q_Brincos->paramByName(QStringLiteral("ID_LOTE_ABATE"))
        .setAsInteger(Main_CDS->fieldByName(QStringLiteral("ID_LOTE_ABATE")).asInteger());
    detail->ShowModal();
}

void TF_ManutencaoBrincos::cds_brincosDBTableView1DblClick()
{
    if (B_Altera->isEnabled()) B_AlteraClick();
}

void TF_ManutencaoBrincos::runSequenceBlock(data::Query& block, const QString& question, const QString& success)
{
    const QDate day = cxDateEditDataAbate->Date();
    if (ui::MessageBox(question + dayText(day) + QStringLiteral("?"), ui::kCaptionConfirmacao,
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    QString failure;
    try {
        block.paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::Date);
        block.paramByName(QStringLiteral("DATA")).setValue(dateParam(day));
        block.paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(data::FieldType::Float);
        block.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(selectedCompany());
        block.execSQL();
    } catch (const Exception& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    ui::MessageBox(failure.isNull() ? success : QStringLiteral("Erro:") + failure, ui::kCaptionAdvertencia,
                   ui::MB_OK | ui::MB_ICONWARNING);
}

void TF_ManutencaoBrincos::b_ReorganizarClick()
{
    runSequenceBlock(*Q_ReorganizaSeq, QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: "),
                     QStringLiteral("Sequência organizada com sucesso!"));
}

void TF_ManutencaoBrincos::b_DesfazerReorganizacaoClick()
{
    runSequenceBlock(*Q_DesfazerReorganizacaoSequencia,
                     QStringLiteral("Deseja Desfazer a reorganização de toda a sequência do abate do dia: "),
                     QStringLiteral("Reorganização desfeita com Sucesso!"));
}

void TF_ManutencaoBrincos::b_historicoReorganizacaoClick()
{
    auto history = std::make_unique<TF_ManutencaoBrincoHistoricoSequencia>(this);
    F_ManutencaoBrincoHistoricoSequencia = history.get();
    struct ClearReference {
        ~ClearReference() { F_ManutencaoBrincoHistoricoSequencia = nullptr; }
    } clear;
    history->ShowModal();
}

}  // namespace arven
