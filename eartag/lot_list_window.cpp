#include "eartag/lot_list_window.h"

namespace arven {

TF_ManutencaoBrincos* F_ManutencaoBrincos = nullptr;

TF_ManutencaoBrincos::TF_ManutencaoBrincos(QWidget* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_ManutencaoBrincos"));
    setCaption(QStringLiteral("Consulta de Rastreabilidade"));
    resize(900, 600);
}

}  // namespace arven
