#pragma once
// TF_ManutencaoBrincoHistoricoSequencia (unit U_ManutencaoBrincoHistoricoSequencia), "Histórico de Reorganização da
// Sequência de Abate": every recorded change of an animal's slaughter
// sequence for the lot list's company and slaughter date. The first tab
// lists the changes made by reorganising the whole day (still undoable),
// the second those made animal by animal; rows by lot sequence, then current
// sequence, then newest change first. Reloaded on show and on every tab
// change.
#include "forms/single_form.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/query.h"
#include "platform/ui/grid_view.h"

#include <QDate>
#include <QTabBar>
#include <memory>

namespace arven {

// The day whose history is shown, as the lot list hands it over.
struct SequenceHistoryDay {
    QVariant company;     // the list's selected company, as a number (null: none)
    QString companyName;  // its RAZAO_SOCIAL as the company box shows it
    QDate day;            // the list's slaughter date
};

class TF_ManutencaoBrincoHistoricoSequencia : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_ManutencaoBrincoHistoricoSequencia(const SequenceHistoryDay& day, QWidget* owner = nullptr);
    ~TF_ManutencaoBrincoHistoricoSequencia() override;

    ui::Panel* Panel1;
    ui::Label* lblEmpresa;
    ui::Label* txtSeqAbate;     // RAZAO_SOCIAL of the selected company
    ui::Label* lblDataAbate;
    ui::Label* txtDataAbate;    // DATA_ABATE of the current history row
    QTabBar* tabSequencia;      // 0: by lot (whole day), 1: individually
    ui::Panel* cxGrid1;
    ui::GridView* grdHistorico;

    data::Query* Q_RegistroAbate;
    data::Provider* dsp_RegistroAbate;
    data::ClientDataSet* cds_RegistroAbate;
    data::DataSource* dsRegistroAbate;

    void tabSequenciaChange();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void reload();
    void showHeader();

    std::unique_ptr<data::Query> qry_;
    std::unique_ptr<data::Provider> dsp_;
    std::unique_ptr<data::ClientDataSet> cds_;
    std::unique_ptr<data::DataSource> ds_;
    int ownRows_ = 0;
    SequenceHistoryDay day_;
};

// The library-wide reference to the history window being shown.
extern TF_ManutencaoBrincoHistoricoSequencia* F_ManutencaoBrincoHistoricoSequencia;

}  // namespace arven
