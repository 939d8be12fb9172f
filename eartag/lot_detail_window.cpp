#include "eartag/lot_detail_window.h"

#include "platform/data/errors.h"
#include "session/global_library.h"

namespace arven {

TF_ManutencaoBrincosDetalhe* F_ManutencaoBrincosDetalhe = nullptr;

namespace {
data::Connection* mainConnection()
{
    if (!Global_Library) throw Exception(QStringLiteral("The connection module does not exist"));
    return &Global_Library->DBXConnection;
}
}  // namespace

TF_ManutencaoBrincosDetalhe::TF_ManutencaoBrincosDetalhe(QWidget* owner) : TCF_Single_Form7(owner)
{
    setObjectName(QStringLiteral("F_ManutencaoBrincosDetalhe"));
    setCaption(QStringLiteral("Consulta de Rastreabilidade Detalhe"));
    brincos_ = std::make_unique<data::Query>(mainConnection(), QStringLiteral("Q_Brincos"));
    Q_Brincos = brincos_.get();
    Q_Brincos->params().add(QStringLiteral("ID_LOTE_ABATE"), data::FieldType::Integer);
}

TF_ManutencaoBrincosDetalhe::~TF_ManutencaoBrincosDetalhe()
{
    releaseControls();
    if (F_ManutencaoBrincosDetalhe == this) F_ManutencaoBrincosDetalhe = nullptr;
}

}  // namespace arven
