/*
 * Builds the shell for detail-entry windows: New, Save and Close toolbar buttons, a
 * Detail_PopupMenu whose New and Save items forward to those buttons, and a Child_PopupMenu whose
 * Add, Modify and Delete items get no click handlers in this constructor. Right-clicking the
 * window opens Detail_PopupMenu. Save does nothing at this level because B_GravaClick is virtual
 * and empty. A descendant's override of it runs from the button, the menu item and Ctrl+S alike.
 */
#include "forms/detail_grid_form.h"

namespace arven {

TCF_DetailGrid7::TCF_DetailGrid7(QWidget* owner) : TCF_Global_Form7(owner)
{
    setCaption(QStringLiteral("CF_DetailGrid7"));
    // System menu and minimise only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                           QStringLiteral("Gravar e inserir um registro"), QStringLiteral("novo"));
    B_Grava = addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"),
                            QStringLiteral("altera"));
    Template_Separator2 = addToolSeparator(QStringLiteral("Template_Separator2"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           QStringLiteral("sair"));
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };

    Detail_PopupMenu = new ui::PopupMenu(this, QStringLiteral("Detail_PopupMenu"));
    Novo1 = Detail_PopupMenu->addItem(this, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = Detail_PopupMenu->addItem(this, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                                       QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = Detail_PopupMenu->addItem(this, QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = Detail_PopupMenu->addItem(this, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                      QKeySequence(Qt::CTRL | Qt::Key_F4));
    // Novo1 and Grava1 go through the buttons' Click, so toolbar and menu share one handler each;
    // Sair1 and N1 get no handler here.
    Novo1->OnClick = [this] { B_Novo2Click(); };
    Grava1->OnClick = [this] { B_Grava2Click(); };

    Child_PopupMenu = new ui::PopupMenu(this, QStringLiteral("Child_PopupMenu"));
    Adiciona1 = Child_PopupMenu->addItem(this, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                         QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Modifica1 = Child_PopupMenu->addItem(this, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                         QKeySequence(Qt::CTRL | Qt::Key_Return));
    Exclui1 = Child_PopupMenu->addItem(this, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                       QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // CustomContextMenu makes Qt emit customContextMenuRequested with a point in widget
    // coordinates; mapToGlobal turns it into the screen position that popup expects.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Detail_PopupMenu->popup(mapToGlobal(at)); });
}

// FormShow is virtual, so a descendant's show logic runs again too, not only the base's.
void TCF_DetailGrid7::B_NovoClick()
{
    // "Novo" does again what the window does when it is shown.
    FormShow();
}

void TCF_DetailGrid7::B_Novo2Click()
{
    B_Novo->Click();
}

void TCF_DetailGrid7::B_Grava2Click()
{
    B_Grava->Click();
}

void TCF_DetailGrid7::B_SairClick()
{
    Close();
}

}  // namespace arven
