#pragma once
// TCF_DetailGrid7 (unit C_DetailGrid7): detail-entry windows. "Novo" repeats what the window
// does when shown, "Grava" is the descendant's, "Sair" closes.
#include "forms/global_form.h"
#include "platform/ui/menu.h"

namespace arven {

class TCF_DetailGrid7 : public TCF_Global_Form7 {
    Q_OBJECT

public:
    explicit TCF_DetailGrid7(QWidget* owner = nullptr);

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    QWidget* Template_Separator2;
    ui::SpeedButton* B_Sair;

    ui::PopupMenu* Detail_PopupMenu;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* N1;
    ui::MenuItem* Sair1;
    ui::PopupMenu* Child_PopupMenu;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;

    void B_NovoClick();
    void B_Novo2Click();
    void B_Grava2Click();
    virtual void B_GravaClick() {}
    void B_SairClick();
};

}  // namespace arven
