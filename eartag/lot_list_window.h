#pragma once
// TF_ManutencaoBrincos (unit U_ManutencaoBrinco), "Consulta de Rastreabilidade": the window the host
// opens. The operator picks a company and a slaughter date and sees that
// day's slaughter lots (one per cattle purchase order) in slaughter order;
// opens a lot in the detail window; reorganises the day's slaughter sequence
// on the server or undoes that; opens the history of those changes. Every
// statement runs on the connection module's DBXConnection.
//
// The windows it opens get what they read at creation, through their own
// constructors: the detail window a LotSelection (lotSelection(): the
// current lot, the company and day, the operator's rights), the history
// window the selected company and day. None of them includes this header or
// reads this window's datasets.
#include "components/filter_panel.h"
#include "components/db_lookup_combo.h"
#include "eartag/lot_snapshot.h"
#include "forms/entry_grid_form.h"
#include "platform/ui/grid_view.h"

#include <memory>

namespace arven {

class TF_ManutencaoBrincos : public TCF_EntryGrid7 {
    Q_OBJECT

public:
    explicit TF_ManutencaoBrincos(QWidget* owner = nullptr);
    ~TF_ManutencaoBrincos() override;

    // --- filter panel ---
    TavFiltro* Panel1;
    ui::Label* Label1;
    TDBLookupComboBox* DBLookupComboBoxEmpresa;
    ui::Label* Label2;
    ui::DateEdit* cxDateEditDataAbate;

    // --- the lot grid ---
    ui::Panel* cds_brincos;
    ui::GridView* cds_brincosDBTableView1;
    ui::GridColumn* cds_brincosDBTableView1SEQUENCIA;
    ui::GridColumn* cds_brincosDBTableView1PECUARISTA;
    ui::GridColumn* cds_brincosDBTableView1PROPRIEDADE_RURAL;
    ui::GridColumn* cds_brincosDBTableView1ID_ORDEM_COMPRA_GADO;

    // --- own toolbar buttons ---
    QWidget* ToolButton1;
    ui::SpeedButton* b_historicoReorganizacao;
    ui::SpeedButton* b_Reorganizar;
    ui::SpeedButton* b_DesfazerReorganizacao;

    // --- company list ---
    data::Query* Q_Empresa;
    data::Provider* dsp_Empresa;
    data::ClientDataSet* cds_Empresa;
    data::DataSource* ds_Empresa;

    // --- single statements ---
    data::Query* Q_VerificaAbate;
    data::Query* Q_VerificaPermissao;
    data::Query* Q_VerificaSequenciaOrganizada;
    data::Query* Q_ReorganizaSeq;
    data::Query* Q_DesfazerReorganizacaoSequencia;

    // VISUALIZA_RASTREABILIDADE = 1 for the operator: the detail window is
    // editable. Read on every show.
    bool Permitido = false;
    // PERMITE_REORGANIZAR_SEQ_ABATE = 1 / PERMITE_IMP_ETQ_MAN_BRINCO <> 0 of
    // the permission row read at show (no row: false).
    bool PermiteReorganizar() const;
    bool PermiteImprimir() const;
    // Whether the login may work for `company`: the company box offers it
    // (ARVEN.PERMISSAO_EMPRESA). False before the list opens.
    bool companyPermitted(const QVariant& company) const;
    // The current lot with the company, the day and the operator's rights,
    // as the detail window is given it.
    LotSelection lotSelection() const;

    // --- handlers ---
    void PassaParametroMainQry();
    void Panel1Param(QObject* Sender);
    void B_LocalizaClick();
    void cxDateEditDataAbateExit();
    void B_AlteraClick();
    void cds_brincosDBTableView1DblClick();
    void b_ReorganizarClick();
    void b_DesfazerReorganizacaoClick();
    void b_historicoReorganizacaoClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void Main_CDSAfterOpen() override;

private:
    // Construction, one step per concern (layout, datasets).
    void createToolBar();
    void createDatasets();
    void createFilterPanel();
    void createGrid();
    // The selected company as a number (null when none).
    QVariant selectedCompany() const;
    // Runs a reorganise or undo block after its question; reports the
    // outcome in a warning box.
    void runSequenceBlock(data::Query& block, const QString& question, const QString& success);
    void arrangeToolBar();

    std::unique_ptr<data::Query> qEmpresa_;
    std::unique_ptr<data::Provider> dspEmpresa_;
    std::unique_ptr<data::ClientDataSet> cdsEmpresa_;
    std::unique_ptr<data::DataSource> dsEmpresa_;
    std::unique_ptr<data::Query> qVerificaAbate_, qVerificaPermissao_, qVerificaSequencia_, qReorganiza_, qDesfazer_;
};

// The library-wide reference to the most recently created lot list.
extern TF_ManutencaoBrincos* F_ManutencaoBrincos;

}  // namespace arven
