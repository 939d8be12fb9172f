// TF_ManutencaoBrincos (unit U_ManutencaoBrinco), "Consulta de Rastreabilidade":
// the window as a whole. It is split by concern: the layout in
// lot_list_layout.cpp, its datasets and statements in lot_list_datasets.cpp,
// what the operator's actions do in lot_list_handlers.cpp.
#include "eartag/lot_list_window.h"

#include "session/global_library.h"

namespace arven {

TF_ManutencaoBrincos* F_ManutencaoBrincos = nullptr;

TF_ManutencaoBrincos::TF_ManutencaoBrincos(QWidget* owner) : TCF_EntryGrid7(mainConnection(), owner)
{
    setObjectName(QStringLiteral("F_ManutencaoBrincos"));
    setCaption(QStringLiteral("Consulta de Rastreabilidade"));
    resize(900, 600);

    createToolBar();
    createDatasets();
    createFilterPanel();
    createGrid();
}

TF_ManutencaoBrincos::~TF_ManutencaoBrincos()
{
    // Controls bound to the company list go before it.
    releaseControls();
    if (F_ManutencaoBrincos == this) F_ManutencaoBrincos = nullptr;
}

}  // namespace arven
