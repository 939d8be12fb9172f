#pragma once
// TF_ManutencaoBrincosDetalhe (unit U_ManutencaoBrincosDetalhe), "Consulta
// de Rastreabilidade Detalhe": the animals of one slaughter lot, one row per
// slaughter record, with the choice lists of each column, the side buttons of
// the lot's operations and the anomaly and occurrence tabs of the current
// animal.
//
// The lot list creates it with a LotSelection (eartag/lot_snapshot.h): the
// lot, the list's company and day, the operator's rights. The window reads
// the lot's row into its LotSnapshot when shown and again before each post
// that counts; the rules read the lot only from that snapshot.
//
// Two parameter rows of ARVEN_PEC.PARAMETROS, each for its one company:
//   lotCompanyParameters  the lot list's company: the tabs and columns at
//                         show, and the classification labels;
//   Q_Parametros          the session's working company (the list's when
//                         the login may not work for the session's), kept
//                         from show on for the editing rules.
//
// One class, one file per concern:
//   lot_detail_window.cpp           creation, release
//   lot_detail_layout.cpp           controls, columns, header, permission-driven layout
//   lot_detail_datasets.cpp         the cached lists and single statements
//   lot_detail_loading.cpp          the show sequence, the lot's row, row change, before close
//   lot_detail_lookups.cpp          traceability codes, DIA and ear-tag lists
//   lot_detail_posting.cpp          RegistroAlterado; before and after post,
//                                   insert and delete of an animal; reconcile
//   lot_detail_destination.cpp      a half-carcass's destination change
//   lot_detail_dia_check.cpp        DefineValidacoesDIA, ValidaDadosDIA,
//                                   ExcedeQuantidadeSexo
//   lot_detail_anomaly_routines.cpp ExisteAnomalia, MarcaAnomaliaManual,
//                                   ExcluiAnomalia, Q_InsereAnomalia
//   lot_detail_anomalies.cpp        the anomaly tab: new rows, the checks,
//                                   storage and propagation
//   lot_detail_anomaly_removal.cpp  removing anomalies and reclassifying
//   lot_detail_sequence.cpp         moving an animal in the sequence
//   lot_detail_collisions.cpp       a duplicate the database refused, in the rule's words
//   lot_detail_selection.cpp        marking, deletion, the marked-animal walk, B_Sair
//   lot_detail_occurrences.cpp      quality occurrences
//   lot_detail_printing.cpp         the classification label button (the
//                                   composition and ports are in labels/)
//   lot_detail_graphics.cpp         the printer graphics upload button
// The detail item window (detail_item_window.*) is a window of its own: the
// data control avDataControl1's detail form.
#include "eartag/lot_snapshot.h"
#include "eartag/traceability_code.h"
#include "forms/single_form.h"
#include "platform/data/action_transaction.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_view.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;

namespace arven {

class TavDataControl;
class TavPesquisa;
namespace labels {
class LabelSink;  // the labels' output (labels/label_sink.h)
}

// Holder of the disqualification reason chosen in the anomaly tab.
struct TMotivoDesclassificacao {
    QString SIGLA;
    QString RESULTADO;
    QString PONTO_CONTROLE;
    QString BANDA;
};

class TF_ManutencaoBrincosDetalhe : public TCF_Single_Form7 {
    Q_OBJECT

public:
    // ===== lifetime =====
    // The lot list's way: the window of `lot`'s lot (its id goes to Q_Brincos).
    explicit TF_ManutencaoBrincosDetalhe(const LotSelection& lot, QWidget* owner = nullptr);
    ~TF_ManutencaoBrincosDetalhe() override;

    // ===== components =====
    // --- toolbar and header ---
    ui::SpeedButton* B_CarregarGRF;
    ui::Panel* Panel3;
    ui::Label* lblSequencia;
    ui::Label* lblPecuarista;
    ui::Label* lblPropriedadeRural;
    ui::Label* DBTextSequencia;        // the lot's SEQUENCIA
    ui::Label* DBTextPecuarista;       // the lot's PECUARISTA
    ui::Label* DBTextPropriedadeRural; // the lot's PROPRIEDADE_RURAL
    ui::Label* lblEtiquetas;
    ui::Gauge* Gauge1;
    ui::Edit* Edit1;
    // The reason lookup of the anomaly tab (hidden; its code goes to Edit1).
    TavPesquisa* avPesquisa2 = nullptr;
    // Its detail form is the item window; no button or dataset is attached,
    // so nothing here opens it.
    TavDataControl* avDataControl1;

    // --- the animals grid and its buttons ---
    QGroupBox* GroupBox1;
    ui::Panel* cxGridGTA;
    ui::GridView* DTVGta;
    ui::GridColumn* cbEtiquetas;
    ui::GridColumn* DTVGtaSEQUENCIA_ABATE;
    ui::GridColumn* DTVGtaNUMERO_DIA;
    ui::GridColumn* DTVGtaNUMERO_BRINCO;
    ui::GridColumn* grdTipificacaoA;
    ui::GridColumn* grdTipificacaoB;
    ui::GridColumn* DTVGtaSITUACAO;
    ui::GridColumn* DTVGtaID_LOTE_ABATE;
    ui::GridColumn* DTVGtaID_ORDEM_COMPRA_GADO;
    ui::GridColumn* DTVGtaID_REGISTRO_ABATE;
    ui::GridColumn* DTVGtaColumn1;  // SEXO
    ui::GridColumn* DTVGtaColumn2;  // ID_IDADE
    ui::GridColumn* DTVGtaID_RACA;
    ui::GridColumn* DTVGtaCRACHA;
    ui::Panel* Panel2;
    ui::SpeedButton* b_Exclui;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::SpeedButton* b_Imprime;
    ui::SpeedButton* b_AdiantaSeq;
    ui::SpeedButton* b_RetardaSeq;

    // --- the tabs ---
    ui::PageControl* PageControl1;
    QWidget* tabAnomalias;
    ui::Panel* cxGrid1;
    ui::GridView* cxGrid1DBTableView1;
    ui::GridColumn* cxGrid1DBTableView1PontoControle;
    ui::GridColumn* grdBanda;
    ui::GridColumn* cxGrid1DBTableView1Column1;  // MOTIVO_DESCLASSIFICACAO
    ui::GridColumn* cxGrid1DBTableView1Column2;  // RESULTADO_CLASSIFICACAO
    ui::GridColumn* cxGrid1DBTableView1Column3;  // PROCEDENCIA
    ui::Panel* Panel4;
    ui::SpeedButton* b_adicionaAnomalia;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* b_excluiAnomalia;
    QWidget* tabOcorrencias;
    ui::Panel* cxGridOcorrenciaQualidade;
    ui::GridView* OcorrenciaQualidadeDBTV;
    ui::GridColumn* OcorrenciaQualidadeDBTVID_REGISTRO_ABATE_OCORRENCIA;
    ui::GridColumn* OcorrenciaQualidadeDBTVID_REGISTRO_ABATE;
    ui::GridColumn* OcorrenciaQualidadeDBTVID_OCORRENCIA_QUALIDADE;
    ui::GridColumn* OcorrenciaQualidadeDBTVBANDA;
    ui::GridColumn* OcorrenciaQualidadeDBTVCODIGO;
    ui::Panel* Panel5;
    ui::SpeedButton* btnInserirOcorrencias;
    ui::SpeedButton* btnSalvarOcorrencia;
    ui::SpeedButton* btnExcluirOcorrencias;

    // ===== datasets =====
    // --- cached lists (query, provider, client dataset, data source) ---
    data::Query* Q_Brincos;
    data::Provider* dsp_Brincos;
    data::ClientDataSet* cds_Brincos;
    data::DataSource* ds_Brincos;
    data::Query* Q_Dia;
    data::Provider* dsp_Dia;
    data::ClientDataSet* cds_Dia;
    data::DataSource* ds_Dia;
    data::Query* Q_NumeroBrinco;
    data::Provider* Dsp_NumeroBrinco;
    data::ClientDataSet* cds_NumeroBrinco;
    data::DataSource* ds_NumeroBrinco;
    data::Query* Q_Tipificacao;
    data::Provider* dspTipificacao;
    data::ClientDataSet* CDS_Tipificacao;
    data::DataSource* DsTipificacao;
    data::Query* Q_TipificacaoB;
    data::Provider* dspTipificacaoB;
    data::ClientDataSet* CDS_TipificacaoB;
    data::DataSource* DsTipificacaoB;
    data::Query* Q_Idade;
    data::Provider* dspIdade;
    data::ClientDataSet* cdsIdade;
    data::DataSource* dsIdade;
    data::Query* Q_Raca;
    data::Provider* DSP_Raca;
    data::ClientDataSet* CDS_Raca;
    data::DataSource* DS_Raca;
    data::Query* Q_PontoControle;
    data::Provider* dspPontoControle;
    data::ClientDataSet* cdsPontoControle;
    data::DataSource* dsPontoControle;
    data::Query* Q_HistoricoAnomalia;
    data::Provider* Dsp_HistoricoAnomalia;
    data::ClientDataSet* cds_HistoricoAnomalia;
    data::DataSource* ds_HistoricoAnomalia;
    data::Query* Q_OcorrenciaQualidade;
    data::Provider* dsp_OcorrenciaQualidade;
    data::ClientDataSet* cds_OcorrenciaQualidade;
    data::DataSource* ds_OcorrenciaQualidade;
    data::Query* Q_Ocorrencia;
    data::Provider* dsp_Ocorrencia;
    data::ClientDataSet* cds_Ocorrencia;
    data::DataSource* ds_Ocorrencia;

    // --- single queries ---
    // The two parameter rows (see the top of this file): same statement,
    // each opened for its one company only.
    data::Query* Q_Parametros;
    data::Query* lotCompanyParameters;
    // The lot list company's purchase-order rules.
    data::Query* Q_ParametrosCompraGado;
    data::Query* Q_SiglaRastreabilidade;
    // editing rules
    data::Query* Q_Desclassificacao;
    data::Query* Q_Destino;
    data::Query* Q_MotivoDesclassifica;
    data::Query* Q_InsereAnomalia;
    data::Query* Q_ValidaIdade;
    data::Query* Q_SequencialAbate;
    data::Query* Q_VerificaCronologia;
    // DIA consistency check
    data::Query* Q_VerificaDia;
    data::Query* Q_RegistroAbate;
    data::Query* Q_PsqIdade;
    data::Query* Q_FaixaAnimaisAbatidos;
    data::Query* Q_Gta;
    data::Query* Q_VerificaDesclassificacao;
    // anomaly storage and removal
    data::Query* Q_InseriAnomaliaDIA;
    data::Query* Q_ReprocessaPontosControle;
    data::Query* Q_ExcluiAnomaliaDIA = nullptr;
    data::Query* Q_ClassificaPH = nullptr;
    // sequence moves
    data::Query* Q_AdiantaSequencia = nullptr;
    data::Query* Q_RetardaSequencia = nullptr;
    // classification labels
    data::Query* Q_Campos = nullptr;
    data::Query* Q_SQL = nullptr;

    // ===== window state other windows set =====
    int vVersaoRastreabilidade = 0;
    bool vAtualizarHistoricoAnomalia = false;
    QString porta;
    bool p_MarcouEtiqueta = false;

    // The lot as last read (see lot_snapshot.h).
    const LotSnapshot& lot() const { return lot_; }
    const TSiglaRastreabilidade& siglaRastreabilidade() const { return SiglaRastreabilidade; }
    const QString& ultimoPontoControle() const { return vUltimoPontoControle; }
    const QString& tipoSequenciaAbate() const { return vTipoSequenciaAbate; }
    double idRegistroAbate() const { return id_registro_abate; }

    // ===== handlers =====
    // --- the animal list (lot_detail_datasets.cpp, lot_detail_loading.cpp,
    // lot_detail_lookups.cpp, lot_detail_posting.cpp) ---
    void Q_BrincosAfterOpen(data::Query& DataSet);
    void dsp_BrincosGetTableName(data::Provider& Sender, data::Query& DataSet, QString& TableName);
    void cds_BrincosAfterScroll(data::ClientDataSet& DataSet);
    void cds_BrincosBeforeClose(data::ClientDataSet& DataSet);
    void cds_BrincosBeforePost(data::ClientDataSet& DataSet);
    void cds_BrincosAfterPost(data::ClientDataSet& DataSet);
    void cds_BrincosAfterInsert(data::ClientDataSet& DataSet);
    void cds_BrincosBeforeDelete(data::ClientDataSet& DataSet);
    void cds_BrincosAfterDelete(data::ClientDataSet& DataSet);
    void cds_BrincosReconcileError(data::ClientDataSet& DataSet, data::ReconcileError& E,
                                   data::UpdateKind UpdateKind, data::ReconcileAction& Action);
    void DTVGtaNUMERO_DIAPropertiesInitPopup();
    void DTVGtaNUMERO_BRINCOPropertiesInitPopup();
    void DTVGtaColumn2PropertiesCloseUp();
    // --- the anomaly tab (lot_detail_anomalies.cpp, lot_detail_anomaly_removal.cpp) ---
    void Q_HistoricoAnomaliaAfterOpen(data::Query& DataSet);
    void b_adicionaAnomaliaClick();
    void cds_HistoricoAnomaliaAfterInsert(data::ClientDataSet& DataSet);
    void cds_HistoricoAnomaliaAfterCancel(data::ClientDataSet& DataSet);
    void cds_HistoricoAnomaliaBeforePost(data::ClientDataSet& DataSet);
    void cds_HistoricoAnomaliaAfterPost(data::ClientDataSet& DataSet);
    void cds_HistoricoAnomaliaBeforeDelete(data::ClientDataSet& DataSet);
    void cds_HistoricoAnomaliaAfterDelete(data::ClientDataSet& DataSet);
    void SpeedButton1Click();
    void b_ExcluiAnomaliaClick();
    void cxGrid1DBTableView1PontoControlePropertiesValidate(const QString& displayValue);
    void cxGrid1DBTableView1Column1PropertiesButtonClick();
    void cxGrid1DBTableView1Column1PropertiesValidate(QVariant& value);
    void avPesquisa2Click();
    // --- the occurrence tab (lot_detail_occurrences.cpp) ---
    void Q_OcorrenciaQualidadeAfterOpen(data::Query& DataSet);
    void PageControl1Change();
    void cds_OcorrenciaQualidadeAfterInsert(data::ClientDataSet& DataSet);
    void cds_OcorrenciaQualidadeAfterCancel(data::ClientDataSet& DataSet);
    void cds_OcorrenciaQualidadeBeforePost(data::ClientDataSet& DataSet);
    void cds_OcorrenciaQualidadeAfterPost(data::ClientDataSet& DataSet);
    void cds_OcorrenciaQualidadeAfterDelete(data::ClientDataSet& DataSet);
    void btnInserirOcorrenciasClick();
    void btnSalvarOcorrenciaClick();
    void btnExcluirOcorrenciasClick();
    // --- side buttons: sequence, marking, deletion, labels, graphics, leaving
    // (lot_detail_sequence.cpp, lot_detail_selection.cpp,
    // lot_detail_printing.cpp, lot_detail_graphics.cpp) ---
    void b_AdiantaSeqClick();
    void b_RetardaSeqClick();
    void b_ExcluiClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void cbEtiquetasPropertiesEditValueChanged();
    void b_ImprimeClick();
    void B_CarregarGRFClick();
    void B_SairClick() override;

    // ===== rules and routines the rest of the window uses =====
    // Fills SiglaRastreabilidade from the destination's traceability codes.
    void CarregaSiglaRastreabilidade(double idDestino);
    // Reopens the DIA and ear-tag lists for the animal current now (the
    // drop-down of either column does this; so does every post).
    void RefreshChoiceLists();
    // Reopens the current animal's occurrences and the occurrence codes.
    void CarregaOcorrencias();
    // A flag of the kept Q_Parametros row; set only when it equals 1 (no row: not set).
    bool ParametroLigado(const char* field) const;

    // --- anomaly rows of an animal (band "T": every band) ---
    bool ExisteAnomalia(const QString& motivo, const QString& banda, double idRegistroAbate);
    void MarcaAnomaliaManual(const QString& motivo, const QString& banda, double idRegistroAbate);
    void ExcluiAnomalia(const QString& motivo, const QString& banda, double idRegistroAbate);
    // An empty reason stores null.
    void AtualizaMotivoRegistro(const QString& motivo, double idRegistroAbate);
    // Runs Q_InsereAnomalia (manual row; a null band stores "AB").
    void InsereAnomalia(double idRegistroAbate, const QString& resultado, const QString& motivo,
                        const QString& pontoControle, const QString& banda);
    // Reopens the animal list on id_registro_abate (unless a marking is
    // running) and the current animal's anomalies.
    void RecarregaRegistros();
    // The result the reason gives at the lot's destination into the current
    // anomaly row and, on a new row, the destination that applies after it.
    void CalculaResultadoAnomalia(const QString& brinco, const QString& motivo, const QString& banda,
                                  double idLoteAbate);

    // --- editing rules of the animal list ---
    // The row being posted changed a field the rules care about.
    bool RegistroAlterado(data::ClientDataSet& DataSet) const;
    // The DIA consistency check: which motives apply, then both phases.
    void DefineValidacoesDIA();
    void ValidaDadosDIA();
    bool ExcedeQuantidadeSexo(const QString& tipo);
    // At least two animals of the grid view are marked.
    bool MaisDeUmMarcado() const;
    // Record indexes of the animal list whose row of the grid view is
    // marked, in view order.
    std::vector<int> markedRecords() const;

    // --- classification labels (lot_detail_printing.cpp) ---
    // Composing a carcass's labels writes to a sink and marks nothing, so a
    // preview composes exactly what printing sends; printing is composing to
    // the port, then marking.
    // A ticked animal as the labels read it, found by its ID_REGISTRO_ABATE.
    struct EtiquetaRegistro {
        double idRegistroAbate = 0;
        QString cracha;             // the carcass badge
        QVariant idCarcacaPesagem;  // its weighing, for layouts that ask for it
        int imprimiu = 0;           // printed before (IMPRIMIU)
    };
    // The ticked animals in the grid's shown order.
    std::vector<EtiquetaRegistro> registrosMarcados() const;
    // Prints one animal's labels to `porta`, then marks it as printed.
    void ImprimirEtiquetaCracha(const EtiquetaRegistro& registro);
    // One animal's labels into `sink`, from the company's layout; nothing is
    // marked. `stampUsage` records the layout's use as printing does (a
    // preview passes false); `gauge` (or none) follows the rows. A missing
    // or inactive layout is told in a dialog and ends in EAbort; other
    // failures raise with their message.
    void composeEtiquetaCracha(const EtiquetaRegistro& registro, labels::LabelSink& sink, ui::Gauge* gauge,
                               bool stampUsage);
    // The message window's "Visualizar": the ticked animals' labels, as they
    // would print on `porta`, in the label preview owned by `owner`; nothing
    // is sent, marked or stamped. None ticked: the printing's error.
    void previewLabels(const QString& porta, QWidget* owner);
    // Appends the column of the current Q_Campos row to TempSQL.
    void MontarColunaLayout();
    // Marks the slaughter records of the badge's carcass as printed, or as a
    // second copy when `imprimiu` is not 0.
    void MarcarImpressao(const QString& cracha, int imprimiu, double empresa, const QDate& dataAbate);

protected:
    void FormCreate() override;
    void FormShow() override;
    bool CloseQuery() override;

private:
    // ===== helpers: construction (lot_detail_datasets.cpp, lot_detail_layout.cpp and each rule's file) =====
    // A query the window owns, on the main connection.
    data::Query* makeQuery(const QString& name, const QString& sql);
    void buildDatasets();
    void buildLayout();
    // The statements of the editing rules, the anomaly routines, the DIA
    // check, the anomaly storage, the sequence moves and the labels.
    void buildAnomalyStatements();
    void buildPostingStatements();
    void buildDiaStatements();
    void buildStorageStatements();
    void buildSequenceStatements();
    void buildLabelPrinting();
    // Each group's dataset events, buttons and column handlers.
    void wireAnomalyTab();
    void wireSelection();
    void wireAnomalyRemoval();
    void wireOccurrences();

    // ===== helpers: the lot and the show (lot_detail_loading.cpp, lot_detail_layout.cpp) =====
    // The lot's row into the snapshot; the header follows it.
    void readLot();
    // The same before a post that counts; raises when the lot is gone.
    void refreshLot();
    // The header labels from the snapshot.
    void showHeader();
    // Grid editing, mark column, width and the buttons the operator may use.
    void applyPermissions();
    // One reopen of the anomaly history for the current animal.
    void reloadAnomalies();
    QVariant currentAnimal() const;
    // A column of the kept Q_Parametros row (null without a row).
    QVariant parametro(const char* field) const;

    // ===== helpers: rules (one group per rule file) =====
    // --- posting and destination ---
    // Writes the animal list's pending changes; a refused change raises the
    // server's message (the action it is part of undoes the rest).
    void applyAnimalChanges();
    // A post that did not complete: its action rolled back, the window's
    // control point as before the post.
    void endFailedPost();
    // The DIA typed into the row, resolved among the lot's DIAs.
    void resolveDia(data::ClientDataSet& row);
    // Refuses an ear tag with blanks or lower-case letters.
    void checkEarTag(data::ClientDataSet& row);
    // A changed destination of band A or B: the refusals, then the writes.
    void checkDestination(data::ClientDataSet& row, bool bandB, bool bandsOn);
    void writeDestination(data::ClientDataSet& row, bool bandB, bool bandsOn);
    void checkAge(data::ClientDataSet& row);
    // --- DIA check: the two phases of ValidaDadosDIA ---
    void validaDadosDIADuplicados();
    void validaDadosDIAMotivos();
    void settleMotive(const QString& motivo, bool valida, bool desclassifica, const QString& resultado);
    // --- anomaly tab ---
    // The condition a reason's visibility flag adds at a control point
    // (none for an unknown or empty point).
    static QString visibilityCondition(const QString& ponto);
    // The DIA anomaly record of a pen anomaly (once per DIA and reason).
    void insereAnomaliaDia(double idDia, const QVariant& resultado, const QString& motivo);
    // The anomaly just stored, added to every other marked animal.
    void insereAnomaliaMarcados();
    // --- sequence moves, marking, deletion, anomaly removal, occurrences ---
    // A marked row of the grid view, read before a loop starts: a loop may
    // read the animal list again, which clears the marks.
    struct MarkedAnimal {
        QVariant id, idDia, cracha;
    };
    // Record indexes of the animal list in the grid view's row order.
    std::vector<int> shownRecords() const;
    void moveSequence(data::Query& statement);
    // The rule's own message for a duplicate DIA or sequence place that the
    // database refused (lot_detail_collisions.cpp); any other message as it is.
    QString collisionMessage(const QString& serverMessage);
    // Sets every shown animal's mark: 1, 0, or the inverse (-1).
    void setMarks(int mark);
    // Walks the marked animals with `caption` and the gauge showing; the
    // animal list stands on each one when `perAnimal` runs. The starting
    // animal is current again afterwards, also when one animal fails.
    void forEachMarkedAnimal(const QString& caption, const std::function<void(const MarkedAnimal&)>& perAnimal);
    // The refusals of removing `motivo` from the current animal.
    void checkAnomalyRemoval(const QString& motivo);
    void excluiAnomaliaDia(const QVariant& idDia, const QString& motivo);
    // What the single and the multi-record removal share, on the current
    // anomaly row of the current animal; the animal's id.
    double removeCurrentAnomaly();
    void insereOcorrenciaMarcados(const QVariant& codigo, const QVariant& banda, const QVariant& ocorrencia);
    void excluiOcorrenciaMarcados();
    // After an action was undone: the animal and anomaly lists read again
    // from what is stored, on the same animal.
    void showStoredAnimal();
    // The refusal of a removal whose reason the lot's GTA holds.
    void checkGtaAnomaly(const QString& motivo);
    // A removal refused with `text`: shown, or kept for the end of a run
    // over the marked animals.
    [[noreturn]] void refuseRemoval(const QString& text);
    // --- labels ---
    // Binds the list's day, company and the animal's values into Q_SQL.
    void bindLabelParams(const EtiquetaRegistro& registro);
    // The field-based layout's lines, once per copy, over one opening of the sink.
    void printFieldLayout(const EtiquetaRegistro& registro, const QString& statement, int copias, int idLayout,
                          labels::LabelSink& sink, ui::Gauge* gauge, bool stampUsage);

    // ===== state =====
    // The lot (its selection given at creation, or taken at show).
    LotSnapshot lot_;
    data::Query* lotRow_ = nullptr;

    // Working state of the editing, anomaly, DIA and label rules.
    QString vTipoSequenciaAbate;
    TSiglaRastreabilidade SiglaRastreabilidade;
    QString vUltimoPontoControle;
    double id_registro_abate = 0;
    bool vInserindoVariasAnomalia = false;
    bool vInserindoEmMultiplosRegistrosAnomalias = false;
    bool vInserindoEmMultiplosRegistrosOcorrencia = false;
    bool vModoInsert = false;
    TMotivoDesclassificacao* MotivoDesclassificacao = nullptr;
    bool validaAnomaliaDIA = false, validaAnomaliaSEXO = false, validaAnomaliaIDADE = false,
         validaAnomaliaRACA = false;
    bool desclassificaDIA = false, desclassificaSEXO = false, desclassificaIDADE = false,
         desclassificaRACA = false;
    QString resultadoDesclassificacaoDIA, resultadoDesclassificacaoSexo, resultadoDesclassificacaoIdade,
        resultadoDesclassificacaoRaca, formaClassificacao;
    QByteArray TempSQL;
    QString reconcileMessage_;
    bool reloadingAnimals_ = false;
    // What the before-delete of an anomaly row keeps for its after-step.
    QString removedPonto_, removedMotivo_;
    QVariant removedAnimal_, removedDia_;
    // The new occurrence row being posted repeats one the animal has.
    bool repeatedOccurrence_ = false;
    // While a removal runs over the marked animals: the refusals met, told
    // once at its end.
    QStringList* removalRefusals_ = nullptr;
    // A post that counts is one action: its transaction from the rules'
    // first write to the commit after the classification, and the control
    // point it started from (a failed post leaves the window as it was).
    std::optional<data::ActionTransaction> postAction_;
    QString pointBeforePost_;

    // Owned statements and lists, released in reverse order.
    std::vector<std::unique_ptr<data::Query>> queries_;
    std::vector<std::unique_ptr<data::Provider>> providers_;
    std::vector<std::unique_ptr<data::ClientDataSet>> datasets_;
    std::vector<std::unique_ptr<data::DataSource>> sources_;
};

}  // namespace arven
