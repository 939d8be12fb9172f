// The marked animals of the lot detail window (U_ManutencaoBrincosDetalhe,
// the ETIQUETA check box of the animal grid) and what the side buttons do
// with them: marking all, none or the inverse, deleting the marked animals,
// the walk of the multi-record operations; and how the window is left.
//
// A marked row's animal is always found by its record id: badges (CRACHA)
// may repeat within a day, and a badge would then find another animal.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_model.h"
#include "session/database_routines.h"
#include "session/global_library.h"

#include <QCoreApplication>
#include <QSortFilterProxyModel>
#include <algorithm>

namespace arven {

namespace {

// The scratch list that carries the records to delete.
constexpr int kChaveExclusao = 10;

using eartag::editing;

using eartag::postPending;

}  // namespace

void TF_ManutencaoBrincosDetalhe::wireSelection()
{
    buildSequenceStatements();
    b_Exclui->OnClick = [this] { b_ExcluiClick(); };
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };
    cbEtiquetas->OnValueChanged = [this](ui::GridColumn&) { cbEtiquetasPropertiesEditValueChanged(); };
}

std::vector<int> TF_ManutencaoBrincosDetalhe::shownRecords() const
{
    std::vector<int> out;
    if (!cds_Brincos->active()) return out;
    QAbstractItemModel* shown = DTVGta->model();
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(shown);
    for (int r = 0; r < shown->rowCount(); ++r)
        out.push_back(proxy ? proxy->mapToSource(proxy->index(r, 0)).row() : r);
    return out;
}

std::vector<int> TF_ManutencaoBrincosDetalhe::markedRecords() const
{
    std::vector<int> out;
    const auto& cols = DTVGta->columns();
    const auto mark = std::find(cols.begin(), cols.end(), cbEtiquetas);
    if (mark == cols.end()) return out;
    ui::GridModel* m = DTVGta->gridModel();
    for (int src : shownRecords()) {
        const QVariant v = m->value(src, static_cast<int>(mark - cols.begin()));
        if (!data::isNull(v) && data::valueToString(v) == QLatin1String("1")) out.push_back(src);
    }
    return out;
}

bool TF_ManutencaoBrincosDetalhe::MaisDeUmMarcado() const
{
    return markedRecords().size() >= 2;
}

void TF_ManutencaoBrincosDetalhe::cbEtiquetasPropertiesEditValueChanged()
{
    // The grid has written the new mark; it is kept at once.
    if (editing(*cds_Brincos)) cds_Brincos->post();
}

void TF_ManutencaoBrincosDetalhe::setMarks(int mark)
{
    data::ClientDataSet& animals = *cds_Brincos;
    const int idField = animals.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).index();
    std::vector<QVariant> ids;
    for (int src : shownRecords()) ids.push_back(animals.valueAt(src, idField));
    const QVariant inicial = currentAnimal();
    // While set, moving between the animals reloads no tab.
    p_MarcouEtiqueta = true;
    try {
        if (!ids.empty()) DTVGta->setFocusedRowIndex(0);
        for (const QVariant& id : ids) {
            if (!animals.locate(QStringLiteral("ID_REGISTRO_ABATE"), id)) continue;
            data::DataSetField& etiqueta = animals.fieldByName(QStringLiteral("ETIQUETA"));
            animals.edit();
            etiqueta.setValue(mark >= 0 ? mark : (etiqueta.asInteger() == 0 ? 1 : 0));
            animals.post();
        }
        // The tabs still show the animal current before the marking.
        if (!data::isNull(inicial)) animals.locate(QStringLiteral("ID_REGISTRO_ABATE"), inicial);
    } catch (...) {
        p_MarcouEtiqueta = false;
        throw;
    }
    p_MarcouEtiqueta = false;
}

void TF_ManutencaoBrincosDetalhe::b_SelecionarTodosClick()
{
    setMarks(1);
}

void TF_ManutencaoBrincosDetalhe::b_DesmarcarTodosClick()
{
    setMarks(0);
}

void TF_ManutencaoBrincosDetalhe::b_InverterSelecaoClick()
{
    setMarks(-1);
}

void TF_ManutencaoBrincosDetalhe::b_ExcluiClick()
{
    if (ui::MessageDlg(QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?"), ui::DialogType::Confirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    data::ClientDataSet& animals = *cds_Brincos;
    const int idField = animals.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).index();
    const int crachaField = animals.fieldByName(QStringLiteral("CRACHA")).index();
    const int pesagemField = animals.fieldByName(QStringLiteral("ID_CARCACA_PESAGEM")).index();
    std::vector<QVariant> ids;
    QStringList pesados;
    for (int src : markedRecords()) {
        ids.push_back(animals.valueAt(src, idField));
        const QVariant pesagem = animals.valueAt(src, pesagemField);
        if (!data::isNull(pesagem) && data::valueToFloat(pesagem) != 0)
            pesados << data::valueToString(animals.valueAt(src, crachaField));
    }
    if (ids.empty()) {
        ui::MessageDlg(QStringLiteral("É necessário selecionar o(s) registro(s) que deseja excluir"),
                       ui::DialogType::Error, ui::mbOK);
        DTVGta->setFocus();
        return;
    }
    // A weighed carcass is reversed in the weighing program first; one of
    // them keeps every marked animal (the server refuses the delete too).
    if (!pesados.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Esta etiqueta possui uma pesagem relacionada. Efetue o estorno pelo "
                                      "programa de pesagem!")
                           + QStringLiteral("\n") + pesados.join(QStringLiteral(", ")),
                       ui::DialogType::Warning, ui::mbOK);
        return;
    }
    LimpaClausulaIn(kChaveExclusao);
    for (const QVariant& id : ids) InsereClausulaIn(kChaveExclusao, data::valueToFloat(id));
    mainConnection()->execSQL(QStringLiteral("delete from arven_pec.registro_abate r")
                                  + QStringLiteral(" where r.id_registro_abate in (select numero from arven.clausula_in where chave = 10)"),
                              data::Params{});
    // Back on the animal current now when it is still there, else the first.
    const QVariant atual = currentAnimal();
    if (!data::isNull(atual)) id_registro_abate = data::valueToFloat(atual);
    if (editing(animals)) animals.cancel();
    RecarregaRegistros();
}

void TF_ManutencaoBrincosDetalhe::forEachMarkedAnimal(const QString& caption,
                                                      const std::function<void(const MarkedAnimal&)>& perAnimal)
{
    data::ClientDataSet& animals = *cds_Brincos;
    struct Row {
        MarkedAnimal animal;
        bool marked;
    };
    std::vector<Row> rows;
    {
        const std::vector<int> marked = markedRecords();
        auto at = [&animals](int src, const char* f) {
            return animals.valueAt(src, animals.fieldByName(QString::fromLatin1(f)).index());
        };
        for (int src : shownRecords())
            rows.push_back({{at(src, "ID_REGISTRO_ABATE"), at(src, "ID_DIA"), at(src, "CRACHA")},
                            std::find(marked.begin(), marked.end(), src) != marked.end()});
    }
    lblEtiquetas->setCaption(caption);
    lblEtiquetas->setVisible(true);
    Gauge1->setProgress(0);
    Gauge1->setMaxValue(static_cast<int>(rows.size()) - 1);
    Gauge1->setVisible(true);
    animals.disableControls();
    QCoreApplication::processEvents();
    const QVariant inicial = currentAnimal();
    auto cleanup = [&]() {
        if (!data::isNull(inicial)) animals.locate(QStringLiteral("ID_REGISTRO_ABATE"), inicial);
        lblEtiquetas->setVisible(false);
        Gauge1->setVisible(false);
        animals.enableControls();
        QCoreApplication::processEvents();
    };
    try {
        for (const Row& r : rows) {
            if (r.marked && animals.locate(QStringLiteral("ID_REGISTRO_ABATE"), r.animal.id)) perAnimal(r.animal);
            Gauge1->setProgress(Gauge1->Progress() + 1);
            QCoreApplication::processEvents();
        }
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

void TF_ManutencaoBrincosDetalhe::B_SairClick()
{
    postPending(*cds_HistoricoAnomalia);
    postPending(*cds_Brincos);
    postPending(*cds_OcorrenciaQualidade);
    Close();
}

bool TF_ManutencaoBrincosDetalhe::CloseQuery()
{
    if (!editing(*cds_Brincos)) return true;
    switch (ui::MessageBox(QStringLiteral("Dados não salvos!\nDeseja salvar os dados?"), ui::kCaptionConfirmacao,
                           ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION)) {
    case ui::mrYes:
        try {
            cds_Brincos->post();
        } catch (...) {
            // A refused row keeps the window open; a server error is shown
            // as any other (a refusal has shown its own message already).
            ui::showException(std::current_exception());
            return false;
        }
        return true;
    case ui::mrNo:
        return true;
    default:
        return false;
    }
}

}  // namespace arven
