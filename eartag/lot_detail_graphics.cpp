// TF_ManutencaoBrincosDetalhe (unit U_ManutencaoBrincosDetalhe): the printer
// graphics upload button. The packages of the session company's
// classification layout are handed to the packages window through key list
// 99. That company's parameters are read here on their own: neither
// parameter row of the window is reopened for it.
#include "eartag/lot_detail_window.h"
#include "labels/graphics_upload_window.h"
#include "session/database_routines.h"
#include "session/global_library.h"

namespace arven {

void TF_ManutencaoBrincosDetalhe::B_CarregarGRFClick()
{
    data::Query sessionParameters(mainConnection());
    sessionParameters.setSQL(Q_Parametros->sql());
    sessionParameters.paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    sessionParameters.paramByName(QStringLiteral("EMPRESA")).setValue(EmpresaAtual());
    sessionParameters.open();
    const double layout = sessionParameters.eof()
        ? 0.0
        : sessionParameters.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_CLASSIFICACAO")).asFloat();
    sessionParameters.close();
    LimpaClausulaIn(99);
    InsereClausulaIn(99, layout);
    std::unique_ptr<TF_ImpressaoGRF7> w(new TF_ImpressaoGRF7(this));
    w->initialize();
    w->ShowModal();
}

}  // namespace arven
