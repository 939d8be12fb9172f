#pragma once
// TF_ImpressaoGRF7 (unit U_ImpressaoGRF7), "Impressão Etiquetas GRF": the
// printer graphics packages, those of the company's classification layout
// ticked on opening (key list 99), the port choice and the way to the
// files of the ticked packages (key list 1). Ticks live in memory only.
// A third tab, "Gráficos" (tabGraficos, list lstGraficos), shows the
// picture each file of the focused package leaves in a printer.
#include "forms/single_form.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/query.h"
#include "platform/ui/grid_view.h"

#include <memory>

class QListWidget;

namespace arven {

class TF_ImpressaoGRF7 : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_ImpressaoGRF7(QWidget* owner = nullptr);
    ~TF_ImpressaoGRF7() override;

    ui::SpeedButton* btnConfirmar;
    ui::SpeedButton* btnPorta;
    ui::PageControl* PageControl1;
    QWidget* tabPacotes;
    QWidget* tabLayoutsUtilizados;
    ui::Panel* grdGRF;
    ui::GridView* grdGRFDBTV;
    ui::Panel* pnlSelecaoGrid;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::Panel* cxGridLayout;
    ui::GridView* cxGridLayoutDBTV;
    QWidget* tabGraficos;
    QListWidget* lstGraficos;

    // The lists: packages (with the tick), layouts of key list 99, their
    // packages, and the files of the packages in key list 1.
    data::ClientDataSet* Q_Grf;
    data::ClientDataSet* Q_Layout;
    data::Query* Q_ExpGRF;
    data::ClientDataSet* Q_GrfItem;
    data::DataSource* ds_Grf;
    data::DataSource* ds_Layout;
    data::DataSource* ds_GrfItem;

    void btnConfirmarClick();
    void btnPortaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void B_SairClick() override;

protected:
    void FormShow() override;

private:
    struct List {
        std::unique_ptr<data::Query> query;
        std::unique_ptr<data::Provider> provider;
        std::unique_ptr<data::ClientDataSet> dataSet;
        std::unique_ptr<data::DataSource> source;
    };
    static List makeList(const QString& name, const QStringList& sql);
    // Sets SELECIONADO on every package row to what `tick` makes of it.
    void setTicks(const std::function<int(int)>& tick);
    // Fills lstGraficos with the files of the focused package, while its tab shows.
    void showPackagePictures();

    List grf_, layout_, grfItem_;
    std::unique_ptr<data::Query> expGrf_;
};

}  // namespace arven
