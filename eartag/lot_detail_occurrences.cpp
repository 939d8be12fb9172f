// The quality occurrences tab of the lot detail window
// (U_ManutencaoBrincosDetalhe, tabOcorrencias and cds_OcorrenciaQualidade):
// coded findings of a carcass per band, added to or removed from the current
// animal or every marked one. Plain rows of REGISTRO_ABATE_OCORRENCIA: no
// checks, nothing derived, nothing for the server to reclassify.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"

#include "platform/data/action_transaction.h"
#include "platform/data/value.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

namespace arven {

namespace {

using eartag::F;

using eartag::editing;

}  // namespace

void TF_ManutencaoBrincosDetalhe::wireOccurrences()
{
    data::ClientDataSet& oc = *cds_OcorrenciaQualidade;
    oc.afterInsert = [this](data::ClientDataSet& ds) { cds_OcorrenciaQualidadeAfterInsert(ds); };
    oc.afterCancel = [this](data::ClientDataSet& ds) { cds_OcorrenciaQualidadeAfterCancel(ds); };
    oc.beforePost = [this](data::ClientDataSet& ds) { cds_OcorrenciaQualidadeBeforePost(ds); };
    oc.afterPost = [this](data::ClientDataSet& ds) { cds_OcorrenciaQualidadeAfterPost(ds); };
    oc.afterDelete = [this](data::ClientDataSet& ds) { cds_OcorrenciaQualidadeAfterDelete(ds); };
    btnInserirOcorrencias->OnClick = [this] { btnInserirOcorrenciasClick(); };
    btnSalvarOcorrencia->OnClick = [this] { btnSalvarOcorrenciaClick(); };
    btnExcluirOcorrencias->OnClick = [this] { btnExcluirOcorrenciasClick(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ui::invoke([this] { PageControl1Change(); }); });
}

void TF_ManutencaoBrincosDetalhe::PageControl1Change()
{
    if (PageControl1->ActivePage() != tabOcorrencias) return;
    cds_Ocorrencia->close();
    cds_Ocorrencia->open();
    cds_OcorrenciaQualidade->close();
    cds_OcorrenciaQualidade->open();
}

void TF_ManutencaoBrincosDetalhe::btnInserirOcorrenciasClick()
{
    cds_OcorrenciaQualidade->insert();
}

void TF_ManutencaoBrincosDetalhe::cds_OcorrenciaQualidadeAfterInsert(data::ClientDataSet& DataSet)
{
    // The current animal cannot change under an open occurrence.
    cxGridGTA->setEnabled(false);
    Panel2->setEnabled(false);
    F(DataSet, "ID_REGISTRO_ABATE_OCORRENCIA")
        .setValue(ProximoSequencial(QStringLiteral("ARVEN_PEC.SQ_REGISTRO_ABATE_OCORRENCIA")));
    F(DataSet, "ID_REGISTRO_ABATE").setValue(currentAnimal());
    vInserindoEmMultiplosRegistrosOcorrencia = false;
    if (!vInserindoVariasAnomalia && MaisDeUmMarcado()) {
        if (ui::MessageDlg(QStringLiteral("Deseja gerar esta ocorrência para todos os resgistros selecionados ?"),
                           ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes)
            vInserindoEmMultiplosRegistrosOcorrencia = true;
        else
            DataSet.cancel();
    }
}

void TF_ManutencaoBrincosDetalhe::cds_OcorrenciaQualidadeAfterCancel(data::ClientDataSet&)
{
    cxGridGTA->setEnabled(true);
    Panel2->setEnabled(true);
}

void TF_ManutencaoBrincosDetalhe::btnSalvarOcorrenciaClick()
{
    if (editing(*cds_OcorrenciaQualidade)) cds_OcorrenciaQualidade->post();
}

void TF_ManutencaoBrincosDetalhe::cds_OcorrenciaQualidadeBeforePost(data::ClientDataSet& DataSet)
{
    vModoInsert = DataSet.state() == data::DataSetState::Insert;
    // The same occurrence twice on one band of a carcass says nothing more:
    // such a new row is not stored (the marked animals still get theirs).
    repeatedOccurrence_ = false;
    if (!vModoInsert) return;
    const int own = DataSet.recNo() - 1;
    const int oc = F(DataSet, "ID_OCORRENCIA_QUALIDADE").index();
    const int banda = F(DataSet, "BANDA").index();
    for (int r = 0; r < DataSet.recordCount() && !repeatedOccurrence_; ++r)
        repeatedOccurrence_ = r != own && !data::isNull(DataSet.valueAt(r, oc))
                              && data::valueToString(DataSet.valueAt(r, oc)) == F(DataSet, "ID_OCORRENCIA_QUALIDADE").asString()
                              && data::valueToString(DataSet.valueAt(r, banda)) == F(DataSet, "BANDA").asString();
}

void TF_ManutencaoBrincosDetalhe::cds_OcorrenciaQualidadeAfterPost(data::ClientDataSet& DataSet)
{
    // What the marked animals get: the row as posted.
    const QVariant codigo = F(DataSet, "CODIGO").value();
    const QVariant banda = F(DataSet, "BANDA").value();
    const QVariant ocorrencia = F(DataSet, "ID_OCORRENCIA_QUALIDADE").value();
    cxGridGTA->setEnabled(true);
    Panel2->setEnabled(true);
    // Every change the list holds is stored, or none: a row the server
    // refuses leaves the others unsaved too. The list is read again from
    // what is stored, and the dataset then puts the operator's row back as
    // it was entered, to be saved again.
    data::ActionTransaction action(*mainConnection());
    try {
        if (repeatedOccurrence_)
            DataSet.cancelUpdates();
        else
            DataSet.applyUpdates(-1);
        action.commit();
    } catch (...) {
        if (action.owner()) {
            action.rollback();
            vInserindoEmMultiplosRegistrosOcorrencia = false;
            try {
                DataSet.cancelUpdates();
                CarregaOcorrencias();
            } catch (...) {
                // The save's own error is the one to tell.
            }
            // The row comes back open: the animal cannot change under it.
            if (!vInserindoVariasAnomalia) {
                cxGridGTA->setEnabled(false);
                Panel2->setEnabled(false);
            }
        }
        throw;
    }
    if (vModoInsert && vInserindoEmMultiplosRegistrosOcorrencia) insereOcorrenciaMarcados(codigo, banda, ocorrencia);
}

void TF_ManutencaoBrincosDetalhe::insereOcorrenciaMarcados(const QVariant& codigo, const QVariant& banda,
                                                           const QVariant& ocorrencia)
{
    data::ClientDataSet& oc = *cds_OcorrenciaQualidade;
    QStringList naoGerados;
    try {
        forEachMarkedAnimal(QStringLiteral("Gerando Ocorrências"), [&](const MarkedAnimal& animal) {
            // Animals that have the occurrence for that band already keep theirs.
            if (oc.locate(QStringLiteral("id_ocorrencia_qualidade;banda"), QVariantList{ocorrencia, banda})) return;
            try {
                vInserindoVariasAnomalia = true;
                oc.insert();
                F(oc, "ID_REGISTRO_ABATE").setValue(animal.id);
                F(oc, "CODIGO").setValue(codigo);
                F(oc, "BANDA").setValue(banda);
                F(oc, "ID_OCORRENCIA_QUALIDADE").setValue(ocorrencia);
                oc.post();
                CarregaOcorrencias();
            } catch (...) {
                // One animal the server refuses does not stop the others;
                // its save was undone whole and it is named at the end.
                if (editing(oc)) oc.cancel();
                naoGerados << data::valueToString(animal.cracha);
            }
            vInserindoVariasAnomalia = false;
        });
    } catch (...) {
        vInserindoEmMultiplosRegistrosOcorrencia = false;
        throw;
    }
    vInserindoEmMultiplosRegistrosOcorrencia = false;
    if (!naoGerados.isEmpty())
        ui::MessageBox(QStringLiteral("A ocorrência não foi gerada para %1 animal(is) marcado(s): %2")
                           .arg(naoGerados.size())
                           .arg(naoGerados.join(QStringLiteral(", "))),
                       ui::kCaptionInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TF_ManutencaoBrincosDetalhe::cds_OcorrenciaQualidadeAfterDelete(data::ClientDataSet& DataSet)
{
    DataSet.applyUpdates(-1);
    cxGridGTA->setEnabled(true);
    Panel2->setEnabled(true);
}

void TF_ManutencaoBrincosDetalhe::btnExcluirOcorrenciasClick()
{
    data::ClientDataSet& oc = *cds_OcorrenciaQualidade;
    if (!MaisDeUmMarcado()) {
        if (ui::MessageDlg(QStringLiteral("Deseja excluir esta Ocorrência Qualidade?"), ui::DialogType::Confirmation,
                           ui::mbYesNo) != ui::mrYes)
            return;
        if (editing(oc)) oc.post();
        oc.deleteRecord();
        CarregaOcorrencias();
        return;
    }
    if (ui::MessageDlg(QStringLiteral("Deseja excluir esta Ocorrência para todos os resgistros selecionados?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    excluiOcorrenciaMarcados();
}

void TF_ManutencaoBrincosDetalhe::excluiOcorrenciaMarcados()
{
    data::ClientDataSet& oc = *cds_OcorrenciaQualidade;
    const QVariant codigo = F(oc, "CODIGO").value();
    const QVariant banda = F(oc, "BANDA").value();
    forEachMarkedAnimal(QStringLiteral("Apagando Ocorrências"), [&](const MarkedAnimal&) {
        if (oc.locate(QStringLiteral("codigo;banda"), QVariantList{codigo, banda})) {
            oc.deleteRecord();
            CarregaOcorrencias();
        }
    });
}

}  // namespace arven
