/*
 * Gives single-record windows a close button and a right-click popup menu. bindFilterPanel, shared
 * with other windows, hands the menu's search and clear-filter items the click handlers of the
 * window's filter panel. FormCreate runs it after the base setup and shows both items only when a
 * panel was bound. Both the button and Sair1 end in the virtual B_SairClick.
 */
#include "forms/single_form.h"

#include "components/filter_panel.h"

#include <QContextMenuEvent>

namespace arven {

bool bindFilterPanel(QWidget& window, ui::MenuItem& localizar, ui::MenuItem& limparFiltro)
{
    // Components in creation order: the first panel found is the one.
    const auto panels = window.findChildren<TavFiltro*>();
    TavFiltro* panel = nullptr;
    for (TavFiltro* p : panels) {
        // Panels in design state are passed over, so the first panel that is not in design state
        // is used.
        if (!p->designing()) {
            panel = p;
            break;
        }
    }
    // With no panel the menu items keep whatever handlers they had.
    if (!panel)
        return false;
    localizar.OnClick = panel->searchButton()->OnClick;
    limparFiltro.OnClick = panel->clearButton()->OnClick;
    return true;
}

TCF_Single_Form7::TCF_Single_Form7(QWidget* owner) : TCF_Global_Form7(owner)
{
    setCaption(QStringLiteral("<coloque um título aqui>"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           QStringLiteral("sair"));
    B_Sair->OnClick = [this] { B_SairClick(); };

    Main_PopupMenu = new ui::PopupMenu(this, QStringLiteral("Main_PopupMenu"));
    Localizar = Main_PopupMenu->addItem(this, QStringLiteral("Localizar"), QStringLiteral("Localizar"),
                                        QKeySequence(Qt::Key_F9));
    Localizar->setIcon(QIcon(QStringLiteral(":/forms/icons/localiza.xpm")));
    LimparFiltro = Main_PopupMenu->addItem(this, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"),
                                           QKeySequence(Qt::Key_F10));
    LimparFiltro->setIcon(QIcon(QStringLiteral(":/forms/icons/limpar.xpm")));
    N2 = Main_PopupMenu->addItem(this, QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = Main_PopupMenu->addItem(this, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                    QKeySequence(Qt::CTRL | Qt::Key_F4));
    Sair1->OnClick = [this] { Sair1Click(); };
    // The menu opens at the clicked point, mapped from window to screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Main_PopupMenu->popup(mapToGlobal(at)); });
}

bool TCF_Single_Form7::LocalizaFiltro()
{
    return bindFilterPanel(*this, *Localizar, *LimparFiltro);
}

void TCF_Single_Form7::FormCreate()
{
    TCF_Global_Form7::FormCreate();
    // Both items are hidden together when the window has no usable filter panel.
    Localizar->setVisible(LocalizaFiltro());
    LimparFiltro->setVisible(Localizar->isVisible());
}

void TCF_Single_Form7::B_SairClick()
{
    Close();
}

void TCF_Single_Form7::Sair1Click()
{
    // Going through the button means Ctrl+F4 runs the button's current OnClick, which is
    // B_SairClick, or an override of it.
    B_Sair->Click();
}

}  // namespace arven
