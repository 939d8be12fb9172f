#include "eartag/lot_detail_window.h"

#include "components/data_control.h"
#include "eartag/grid_styles.h"
#include "platform/data/value.h"
#include "session/global_library.h"

namespace arven {

TF_ManutencaoBrincosDetalhe::TF_ManutencaoBrincosDetalhe(const LotSelection& lot, QWidget* owner)
    : TCF_Single_Form7(owner)
{
    setObjectName(QStringLiteral("F_ManutencaoBrincosDetalhe"));
    setCaption(QStringLiteral("Consulta de Rastreabilidade Detalhe"));
    // The lists first: the grids bind to their data sources.
    buildDatasets();
    buildLayout();
    wireAnomalyTab();
    buildLabelPrinting();
    wireSelection();
    wireAnomalyRemoval();
    wireOccurrences();
    lot_.selection = lot;
    Q_Brincos->paramByName(QStringLiteral("ID_LOTE_ABATE"))
        .setAsInteger(data::isNull(lot.lotId) ? 0 : data::valueToInteger(lot.lotId));
}

TF_ManutencaoBrincosDetalhe::~TF_ManutencaoBrincosDetalhe()
{
    // The data control's item window is bound to the animal list: it goes first.
    delete avDataControl1;
    avDataControl1 = nullptr;
    releaseControls();
    // The lists close as they go; nothing may reload or remember then.
    for (auto& ds : datasets_) {
        ds->afterScroll = nullptr;
        ds->beforeClose = nullptr;
    }
    delete MotivoDesclassificacao;
}

void TF_ManutencaoBrincosDetalhe::FormCreate()
{
    TCF_Single_Form7::FormCreate();
    // The grid takes the connection module's styles.
    if (Global_Library) applyGridStyleSheet(*DTVGta, Global_Library->Default);
}

}  // namespace arven
