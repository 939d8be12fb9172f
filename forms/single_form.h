#pragma once
// TCF_Single_Form7 (unit C_Single_Form): windows that show one record or one task. A close
// button, and a popup menu whose "Localizar" (F9) and "Limpar Filtro" (F10)
// work the window's filter panel when it has one.
#include "forms/global_form.h"
#include "platform/ui/menu.h"

namespace arven {

class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT

public:
    explicit TCF_Single_Form7(QWidget* owner = nullptr);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* Main_PopupMenu;
    ui::MenuItem* Localizar;
    ui::MenuItem* LimparFiltro;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;

    // Binds Localizar and LimparFiltro to the first filter panel of the
    // window; false when there is none.
    bool LocalizaFiltro();

    virtual void B_SairClick();
    void Sair1Click();

protected:
    void FormCreate() override;
};

// Finds the window's first filter panel (creation order) and binds
// `localizar` and `limparFiltro` to its search and clear buttons; false when
// the window has none. Shared by the single-record and browse windows.
bool bindFilterPanel(QWidget& window, ui::MenuItem& localizar, ui::MenuItem& limparFiltro);

}  // namespace arven
