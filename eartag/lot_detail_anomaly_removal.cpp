// Removing anomalies from the lot detail window (U_ManutencaoBrincosDetalhe,
// b_excluiAnomalia and the delete events of cds_HistoricoAnomalia): the
// refusals while a destination typification or a GTA anomaly of the lot
// depends on the reason, the DIA document's disqualification worked out
// again for a pen anomaly, the rows flagged manual before they go, and the
// carcass reclassified on the server. The refusals run before the first
// statement that writes, so a refused removal changes nothing.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"

#include "platform/data/action_transaction.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/dialogs.h"
#include "session/global_library.h"

namespace arven {

namespace {

using eartag::F;

using eartag::editing;

using eartag::numberOrZero;

// The pH classification's band code.
int phBandCode(const QString& banda)
{
    // Maps the row's band letter to the code CLASSIFICA_PH receives: "A" gives 1, "B" gives 2, and
    // any other text gives 0. That includes "AB", the band an inserted row gets when none is
    // given.
    if (banda == QLatin1String("A")) return 1;
    if (banda == QLatin1String("B")) return 2;
    return 0;
}

}  // namespace

// Prepares the statements and the handlers that removal needs. It must run before the anomaly list
// or the button is used, because the delete events and the click reach the queries through the
// members set here.
void TF_ManutencaoBrincosDetalhe::wireAnomalyRemoval()
{
    // No commit of its own: it is part of the removal that runs it.
    Q_ExcluiAnomaliaDIA = makeQuery(QStringLiteral("Q_ExcluiAnomaliaDIA"), QStringLiteral(
        "DECLARE\n"
        "  CURSOR C_DESCLASSIFICACAO IS\n"
        "    SELECT 1 DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO\n"
        "      FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA\n"
        "     WHERE ID_DIA = :ID_DIA;\n"
        "  V_DESCLASSIFICADO NUMBER;\n"
        "  V_MOTIVO VARCHAR2(20);\n"
        "BEGIN\n"
        "  DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA\n"
        "   WHERE ID_DIA = :ID_DIA AND MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO;\n"
        "  OPEN C_DESCLASSIFICACAO;\n"
        "  FETCH C_DESCLASSIFICACAO INTO V_DESCLASSIFICADO, V_MOTIVO;\n"
        "  IF C_DESCLASSIFICACAO%NOTFOUND THEN\n"
        "    V_DESCLASSIFICADO := 0;\n"
        "    V_MOTIVO := NULL;\n"
        "  END IF;\n"
        "  CLOSE C_DESCLASSIFICACAO;\n"
        "  UPDATE ARVEN_PEC.DIA SET DESCLASSIFICADO = V_DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO = V_MOTIVO\n"
        "   WHERE ID_DIA = :ID_DIA;\n"
        "END;\n"));
    // Binds the DIA id as a float. The block deletes the DIA's row for this reason and then reads
    // any one remaining row. The DIA is left disqualified with that row's reason, or cleared to 0
    // and null when none remains.
    Q_ExcluiAnomaliaDIA->paramByName(QStringLiteral("ID_DIA")).setDataType(data::FieldType::Float);
    Q_ExcluiAnomaliaDIA->paramByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setDataType(data::FieldType::String);
    // Reclassifies the carcass pH for one slaughter record and one band code. phBandCode gives the
    // code.
    Q_ClassificaPH = makeQuery(QStringLiteral("Q_ClassificaPH"), QStringLiteral(
        "BEGIN\n"
        "  ARVEN_PEC.PKG_REGISTRO_ABATE.CLASSIFICA_PH(:P_ID_REGISTRO_ABATE, :BANDA);\n"
        "END;\n"));
    Q_ClassificaPH->paramByName(QStringLiteral("P_ID_REGISTRO_ABATE")).setDataType(data::FieldType::Float);
    Q_ClassificaPH->paramByName(QStringLiteral("BANDA")).setDataType(data::FieldType::Float);

    // The list's own delete runs through these two handlers. The checks and the DIA row come
    // before the record goes, and the server update and reprocessing come after it.
    cds_HistoricoAnomalia->beforeDelete = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaBeforeDelete(ds); };
    cds_HistoricoAnomalia->afterDelete = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaAfterDelete(ds); };
    // The button is the only entry shown here. It takes the single or marked-animals path.
    b_excluiAnomalia->OnClick = [this] { b_ExcluiAnomaliaClick(); };
}

// Throws through refuseRemoval when the reason is tied to one of the animal's typifications, then
// runs the lot's GTA check. Nothing is written here, so callers run it before any change.
void TF_ManutencaoBrincosDetalhe::checkAnomalyRemoval(const QString& motivo)
{
    data::ClientDataSet& animal = *cds_Brincos;
    // 0 means the animal has no band-A typification. The destination lookup is then skipped and
    // only the GTA check runs.
    const double tipificacao = numberOrZero(F(animal, "ID_TIPIFICACAO").value());
    if (tipificacao != 0) {
        data::Query q(mainConnection());
        q.setSQL(QStringLiteral("select id_tipificacao_gado, descricao from ARVEN_PEC.TIPIFICACAO_GADO\n"
                                " where motivo_desclassificacao = :motivo_desclassificacao\n"));
        q.paramByName(QStringLiteral("motivo_desclassificacao")).setAsString(motivo);
        q.open();
        // Only the first typification row carrying this reason is compared.
        if (!q.eof()) {
            const double vinculada = numberOrZero(q.fieldByName(QStringLiteral("id_tipificacao_gado")).value());
            const double tipificacaoB = numberOrZero(F(animal, "ID_TIPIFICACAO_B").value());
            // Example: ID_TIPIFICACAO 5, ID_TIPIFICACAO_B 7, reason linked to typification 7. The
            // second test matches and removal is refused. A band-B value of 0 never matches, even
            // when the linked id is 0.
            if (tipificacao == vinculada || (tipificacaoB == vinculada && tipificacaoB != 0)) {
                refuseRemoval(QStringLiteral("Esta Anomalia não pode ser excluida, pois está vinculada ao Destino: ")
                              + q.fieldByName(QStringLiteral("descricao")).asString()
                              + QStringLiteral(" !  \n Altere o Destino"));
            }
        }
    }
    // Runs after the destination check, so when both would refuse, the destination message is the
    // one shown or collected.
    checkGtaAnomaly(motivo);
}

// Follows the lot back through pen lot, reception item and GTA. Any GTA history row of the lot
// with this reason refuses the removal.
void TF_ManutencaoBrincosDetalhe::checkGtaAnomaly(const QString& motivo)
{
    data::ClientDataSet& animal = *cds_Brincos;
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral(
        "select 1 existe\n"
        "  from ARVEN_PEC.MOTIVO_DESCLASSIFICACAO md, ARVEN_PEC.GTA gta, ARVEN_PEC.ITEM_RECEBIMENTO_GADO ir,\n"
        "       ARVEN_PEC.LOTE_ABATE_CURRAL lc, ARVEN_PEC.LOTE_ABATE l, ARVEN_PEC.REGISTRO_ABATE r,\n"
        "       ARVEN_PEC.HISTORICO_ANOMALIA_GTA hg\n"
        " where hg.id_gta = gta.id_gta\n"
        "   and ir.id_recebimento_gado = gta.id_recebimento_gado\n"
        "   and lc.id_item_recebimento_gado = ir.id_item_recebimento_gado\n"
        "   and l.id_lote_abate = lc.id_lote_abate\n"
        "   and r.id_lote_abate = l.id_lote_abate\n"
        "   and hg.motivo_desclassificacao = md.sigla\n"
        "   and md.sigla = :sigla\n"
        "   and l.id_lote_abate = :id_lote_abate\n"));
    q.paramByName(QStringLiteral("sigla")).setAsString(motivo);
    // A missing lot id binds as 0.
    q.paramByName(QStringLiteral("id_lote_abate")).setAsFloat(numberOrZero(F(animal, "ID_LOTE_ABATE").value()));
    q.open();
    if (!q.eof())
        refuseRemoval(QStringLiteral("Esta Anomalia não pode ser Excluida, pois foi desclassificada o lote na GTA!  \n"
                                     " Altere a GTA."));
}

// Ends the removal in every case by throwing EAbort. With no collector set (the single path), a
// warning dialog shows first. In the marked-animals path, the text is added to the shared list
// once, however many animals hit it.
void TF_ManutencaoBrincosDetalhe::refuseRemoval(const QString& text)
{
    if (!removalRefusals_)
        ui::MessageDlg(text, ui::DialogType::Warning, ui::mbOK);
    else if (!removalRefusals_->contains(text))
        *removalRefusals_ << text;
    throw EAbort();
}

// Runs Q_ExcluiAnomaliaDIA on the caller's transaction. The DIA's disqualification is recounted
// from the rows left after this reason's row goes.
void TF_ManutencaoBrincosDetalhe::excluiAnomaliaDia(const QVariant& idDia, const QString& motivo)
{
    data::Query& q = *Q_ExcluiAnomaliaDIA;
    q.paramByName(QStringLiteral("ID_DIA")).setAsFloat(numberOrZero(idDia));
    q.paramByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setAsString(motivo);
    q.execSQL();
}

// The checks come first, so a refusal throws before the DIA row is deleted and the record stays.
void TF_ManutencaoBrincosDetalhe::cds_HistoricoAnomaliaBeforeDelete(data::ClientDataSet& DataSet)
{
    const QString motivo = F(DataSet, "MOTIVO_DESCLASSIFICACAO").asString();
    checkAnomalyRemoval(motivo);
    // Read from the animal list, not the anomaly row, because the DIA belongs to the animal.
    const QVariant idDia = F(*cds_Brincos, "ID_DIA").value();
    {
        // Removes the DIA's row for this reason before the list record goes. The after-delete
        // recount then sees it gone.
        data::Query q(mainConnection());
        q.setSQL(QStringLiteral("delete from arven_pec.historico_anomalia_dia dia\n"
                                " where dia.id_dia = :id_dia\n"
                                "   and dia.motivo_desclassificacao = :sigla\n"));
        q.paramByName(QStringLiteral("id_dia")).setAsFloat(numberOrZero(idDia));
        q.paramByName(QStringLiteral("sigla")).setAsString(motivo);
        q.execSQL();
    }
    // Kept in members because the deleted record is no longer readable in the after-delete
    // handler.
    removedPonto_ = F(DataSet, "PONTO_CONTROLE").asString();
    removedMotivo_ = motivo;
    removedAnimal_ = F(DataSet, "ID_REGISTRO_ABATE").value();
    removedDia_ = idDia;
}

void TF_ManutencaoBrincosDetalhe::cds_HistoricoAnomaliaAfterDelete(data::ClientDataSet& DataSet)
{
    // Only pen (CUR) rows touch the DIA. The row was already deleted before the delete, so the
    // call serves to recount and update the DIA's disqualification.
    if (removedPonto_ == QLatin1String("CUR")) excluiAnomaliaDia(removedDia_, removedMotivo_);
    // Sends the cached deletion of the HISTORICO_ANOMALIA row to the server.
    DataSet.applyUpdates(-1);
    cxGridGTA->setEnabled(true);
    // Reprocesses the control points of the animal the deleted row belonged to, using the id saved
    // before the delete.
    Q_ReprocessaPontosControle->paramByName(QStringLiteral("p_id_registro_abate")).setAsFloat(numberOrZero(removedAnimal_));
    Q_ReprocessaPontosControle->execSQL();
}

// Removes the current anomaly row's reason from its animal and returns that animal's
// slaughter-record id. Callers wrap it in a transaction, and a refusal throws before anything is
// written.
double TF_ManutencaoBrincosDetalhe::removeCurrentAnomaly()
{
    data::ClientDataSet& tab = *cds_HistoricoAnomalia;
    // All fields are read up front, because deleting the record moves the list to another row.
    const double animal = numberOrZero(F(tab, "ID_REGISTRO_ABATE").value());
    const QString ponto = F(tab, "PONTO_CONTROLE").asString();
    const QString banda = F(tab, "BANDA").asString();
    const QString motivo = F(tab, "MOTIVO_DESCLASSIFICACAO").asString();
    // Whole-animal points lose the reason on every band at once.
    const bool todasBandas = ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA")
                             && (ponto == QLatin1String("CUR") || ponto == QLatin1String("CRO")
                                 || ponto == QLatin1String("CAL"));
    // A reason the lot's GTA holds is a fact of the transport document: no
    // path removes it. The destination link is the per-band path's own.
    if (todasBandas)
        checkGtaAnomaly(motivo);
    else
        checkAnomalyRemoval(motivo);
    // The DIA is recounted here for pen rows on both paths. The per-band deleteRecord below passes
    // through the delete handlers too.
    if (ponto == QLatin1String("CUR")) excluiAnomaliaDia(F(*cds_Brincos, "ID_DIA").value(), motivo);
    // With "T", the statements mark and delete the reason's rows on every band of the animal. The
    // single list record is not deleted through the list in this branch.
    if (todasBandas) {
        MarcaAnomaliaManual(motivo, QStringLiteral("T"), animal);
        ExcluiAnomalia(motivo, QStringLiteral("T"), animal);
    } else {
        MarcaAnomaliaManual(motivo, banda, animal);
        // Fires the before- and after-delete handlers: the destination and GTA checks again, the
        // DIA row, applying the update, and reprocessing.
        tab.deleteRecord();
    }
    // Compared in upper case, so "ph" or "Cam" also trigger reclassification.
    const QString pontoMaiusculo = ponto.toUpper();
    if (pontoMaiusculo == QLatin1String("CAM") || pontoMaiusculo == QLatin1String("PH")) {
        Q_ClassificaPH->paramByName(QStringLiteral("P_ID_REGISTRO_ABATE")).setAsFloat(animal);
        Q_ClassificaPH->paramByName(QStringLiteral("BANDA")).setAsFloat(phBandCode(banda));
        Q_ClassificaPH->execSQL();
    }
    // The caller reclassifies the chronology for this id. The batch path discards it.
    return animal;
}

// Removes the current reason from the current animal, or from every marked animal. The single path
// shows its refusal in a dialog and undoes everything. The batch path keeps going past refused
// animals and reports them at the end.
void TF_ManutencaoBrincosDetalhe::b_ExcluiAnomaliaClick()
{
    data::ClientDataSet& tab = *cds_HistoricoAnomalia;
    // Taken before the animal list is posted, so the count reflects the marks as they stood when
    // the button was pressed.
    const bool varios = MaisDeUmMarcado();
    if (editing(*cds_Brincos)) cds_Brincos->post();
    if (ui::MessageDlg(varios ? QStringLiteral("Deseja excluir esta anomalia para todos os resgistros selecionados?")
                              : QStringLiteral("Deseja excluir esta Anomalia?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // An unfinished new row is only discarded.
    if (editing(tab) && F(tab, "MOTIVO_DESCLASSIFICACAO").asString().isEmpty()) {
        // No reason was chosen yet, so there is nothing stored to remove. The insert is simply
        // dropped.
        tab.cancel();
        return;
    }
    if (!varios) {
        // A finished new row is posted first, so the delete below acts on a stored row.
        if (editing(tab)) tab.post();
        // Nothing listed: the list says so before anything is sent.
        if (tab.isEmpty()) tab.deleteRecord();
        // The removal, the DIA's record, the reclassifications: one unit.
        data::ActionTransaction action(*mainConnection());
        // Stays 0 unless removeCurrentAnomaly returns.
        double animal = 0;
        try {
            animal = removeCurrentAnomaly();
            data::Query q(mainConnection());
            // Reclassifies the chronology inside the same transaction as the removal, so a failure
            // here also undoes the removal.
            q.setSQL(QStringLiteral("Begin ") + QStringLiteral("Arven_Pec.Pkg_Registro_Abate.Classifica_cronologia(:id_registro_abate); ")
                     + QStringLiteral("End;"));
            q.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(animal);
            q.execSQL();
            action.commit();
        } catch (...) {
            // Only the transaction that opened the unit rolls back and reloads the stored animal.
            // When an outer transaction owns it, the outer one decides.
            if (action.owner()) {
                action.rollback();
                showStoredAnimal();
            }
            // Rethrown, so an EAbort from refuseRemoval, whose dialog has already been shown, ends
            // the click.
            throw;
        }
        // The id is read back from the list after the removal. RecarregaRegistros reopens the list
        // and finds the animal again by this id.
        id_registro_abate = numberOrZero(currentAnimal());
        RecarregaRegistros();
        return;
    }

    // Holds the reason to remove. Each marked animal is searched for it by SIGLA, because the
    // anomaly list changes as the loop moves between animals.
    delete MotivoDesclassificacao;
    MotivoDesclassificacao = new TMotivoDesclassificacao{F(tab, "MOTIVO_DESCLASSIFICACAO").asString(), {}, {}, {}};
    QStringList recusas;
    QStringList naoExcluidos;
    // While this points at the local list, refuseRemoval collects text instead of opening a dialog
    // for each animal.
    removalRefusals_ = &recusas;
    // Clears the collector and frees the reason on both the normal and the failing exit. A later
    // single removal then shows its dialog again.
    auto release = [this] {
        removalRefusals_ = nullptr;
        delete MotivoDesclassificacao;
        MotivoDesclassificacao = nullptr;
    };
    try {
        // Animals lacking the reason are skipped and are not counted as not removed.
        forEachMarkedAnimal(QStringLiteral("Apagando Anomalias"), [this, &tab, &naoExcluidos](const MarkedAnimal& r) {
            // The animal's own anomalies were read as the list moved to it.
            if (!tab.locate(QStringLiteral("motivo_desclassificacao"), MotivoDesclassificacao->SIGLA)) return;
            // Each animal loses the reason whole or keeps it whole; one
            // that cannot does not stop the others.
            data::ActionTransaction action(*mainConnection());
            try {
                removeCurrentAnomaly();
                action.commit();
            } catch (const EAbort&) {
                action.rollback();
                // Drops the list's cached deletion, so the undone removal is not applied to the
                // server later.
                tab.cancelUpdates();
                naoExcluidos << data::valueToString(r.cracha);
            } catch (const std::exception& e) {
                action.rollback();
                tab.cancelUpdates();
                naoExcluidos << data::valueToString(r.cracha);
                const auto* own = dynamic_cast<const Exception*>(&e);
                // The platform's Exception carries its own message. Any other std::exception gives
                // what() in the local 8-bit encoding.
                const QString text = own ? own->message() : QString::fromLocal8Bit(e.what());
                if (!removalRefusals_->contains(text)) *removalRefusals_ << text;
            }
        });
    } catch (...) {
        // Any exception that is not a std::exception ends the whole batch, after the collector is
        // released.
        release();
        throw;
    }
    release();
    // The starting animal's list shows what is stored now.
    reloadAnomalies();
    // Example: crachás 12 and 15 refused. The text reads "…de 2 animal(is) marcado(s): 12, 15",
    // followed by each distinct refusal or error text on its own line.
    if (!naoExcluidos.isEmpty())
        ui::MessageBox(QStringLiteral("A anomalia não foi excluída de %1 animal(is) marcado(s): %2")
                           .arg(naoExcluidos.size())
                           .arg(naoExcluidos.join(QStringLiteral(", ")))
                           + QStringLiteral("\n") + recusas.join(QStringLiteral("\n")),
                       ui::kCaptionAtencao, ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace arven
