// TF_ManutencaoBrincosDetalhe (unit U_ManutencaoBrincosDetalhe): the printer
// graphics upload button. The packages of the company's classification
// layout are handed to the packages window through key list 99.
#include "eartag/lot_detail_window.h"
#include "labels/graphics_upload_window.h"
#include "session/database_routines.h"

namespace arven {

void TF_ManutencaoBrincosDetalhe::B_CarregarGRFClick()
{
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("EMPRESA")).setValue(EmpresaAtual());
    Q_Parametros->open();
    LimpaClausulaIn(99);
    const double layout = Q_Parametros->eof()
        ? 0.0
        : Q_Parametros->fieldByName(QStringLiteral("LAYOUT_ETIQUETA_CLASSIFICACAO")).asFloat();
    InsereClausulaIn(99, layout);
    std::unique_ptr<TF_ImpressaoGRF7> w(new TF_ImpressaoGRF7(this));
    w->initialize();
    w->ShowModal();
}

}  // namespace arven
