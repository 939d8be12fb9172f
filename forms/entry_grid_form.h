#pragma once
// TCF_EntryGrid7 (unit C_EntryGrid7): browse windows with a grid over a cached list. The list
// chain Main_QRY -> Main_DSP -> Main_CDS -> Main_DTS, the new / change /
// delete / find / print / close buttons with their menu, and the button
// states that follow the server's session restrictions and whether the list
// has a current row.
#include "forms/global_form.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/query.h"
#include "platform/ui/grid_printer.h"
#include "platform/ui/menu.h"

#include <functional>
#include <memory>

namespace arven {

class TCF_EntryGrid7 : public TCF_Global_Form7 {
    Q_OBJECT

public:
    // Every statement of the window runs on `connection`.
    explicit TCF_EntryGrid7(data::Connection* connection, QWidget* owner = nullptr);
    ~TCF_EntryGrid7() override;  // closes Main_CDS

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* btnIgnorado;
    ui::SpeedButton* B_Exclui;
    QWidget* Template_Separator2;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Print;
    QWidget* Template_Separator3;
    ui::SpeedButton* B_Sair;

    ui::PopupMenu* Main_PopupMenu;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    ui::MenuItem* N3;
    ui::MenuItem* Localizar;
    ui::MenuItem* LimparFiltro;
    ui::MenuItem* N1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;

    data::Query* Main_QRY;
    data::Provider* Main_DSP;
    data::ClientDataSet* Main_CDS;
    data::DataSource* Main_DTS;
    // Prints the window's grid (its current link) with a maximised preview.
    ui::GridPrinter* PrintGrid;

    data::Connection* connection() const { return connection_; }

    bool NO_Insert() const { return NO_Insert_; }
    bool NO_Update() const { return NO_Update_; }
    bool NO_Delete() const { return NO_Delete_; }

    virtual void B_SairClick();
    virtual void B_PrintClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Imprime1Click();
    void Sair1Click();

protected:
    void FormCreate() override;
    void FormShow() override;
    virtual void Main_CDSAfterOpen();
    virtual void Main_CDSAfterPost();
    virtual void Main_CDSAfterDelete();
    // A refused change: the update-error dialog asks the operator.
    virtual void Main_CDSReconcileError(data::ClientDataSet& DataSet, data::ReconcileError& E,
                                        data::UpdateKind UpdateKind, data::ReconcileAction& Action);

    // The button states (after show, open, post and delete of Main_CDS).
    void AtualizaBotoes();

private:
    data::Connection* connection_;
    std::unique_ptr<data::Query> qry_;
    std::unique_ptr<data::Provider> dsp_;
    std::unique_ptr<data::ClientDataSet> cds_;
    std::unique_ptr<data::DataSource> dts_;
    bool NO_Insert_ = false;
    bool NO_Update_ = false;
    bool NO_Delete_ = false;
};

}  // namespace arven
