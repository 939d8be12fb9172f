// What the lot list does: searching the day's lots, the checks after the
// list opens, opening a lot's detail window, and reorganising the day's
// slaughter sequence or undoing that (each one transaction).
#include "eartag/lot_list_window.h"

#include "eartag/lot_detail_window.h"
#include "eartag/sequence_history_window.h"
#include "platform/data/action_transaction.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/os/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"

namespace arven {

namespace {

QString dayText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

// A flag of the operator's row; no row reads as 0.
double flagOf(data::Query& q, const char* name)
{
    if (!q.active() || q.eof()) return 0;
    return q.fieldByName(QString::fromLatin1(name)).asFloat();
}

}  // namespace

bool TF_ManutencaoBrincos::PermiteReorganizar() const
{
    return flagOf(*Q_VerificaPermissao, "PERMITE_REORGANIZAR_SEQ_ABATE") == 1;
}

bool TF_ManutencaoBrincos::PermiteImprimir() const
{
    return flagOf(*Q_VerificaPermissao, "PERMITE_IMP_ETQ_MAN_BRINCO") != 0;
}

QVariant TF_ManutencaoBrincos::selectedCompany() const
{
    const QVariant key = DBLookupComboBoxEmpresa->KeyValue();
    if (data::isNull(key)) return {};
    return data::valueToFloat(key);
}

bool TF_ManutencaoBrincos::companyPermitted(const QVariant& company) const
{
    if (data::isNull(company) || !cds_Empresa->active()) return false;
    return !data::isNull(cds_Empresa->lookup(QStringLiteral("CODIGO_EMPRESA"), company, QStringLiteral("CODIGO_EMPRESA")));
}

LotSelection TF_ManutencaoBrincos::lotSelection() const
{
    LotSelection s;
    if (Main_CDS->active() && !Main_CDS->isEmpty()) s.lotId = Main_CDS->fieldByName(QStringLiteral("ID_LOTE_ABATE")).value();
    s.company = selectedCompany();
    s.day = cxDateEditDataAbate->Date();
    s.editable = Permitido;
    s.mayPrint = PermiteImprimir();
    s.mayReorganize = PermiteReorganizar();
    s.noInsert = NO_Insert();
    s.noUpdate = NO_Update();
    s.noDelete = NO_Delete();
    // Read by position: the company box keeps the list's cursor on its choice.
    if (cds_Empresa->active()) {
        const int code = cds_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).index();
        for (int r = 0; r < cds_Empresa->recordCount(); ++r) {
            const QVariant v = cds_Empresa->valueAt(r, code);
            if (!data::isNull(v)) s.permittedCompanies << data::valueToFloat(v);
        }
    }
    return s;
}

void TF_ManutencaoBrincos::FormShow()
{
    TCF_EntryGrid7::FormShow();
    arrangeToolBar();
    cxDateEditDataAbate->setDate(os::localClock().now().date());
    DBLookupComboBoxEmpresa->setKeyValue(EmpresaAtual());
    cds_Empresa->open();
    // A session company the login may not work for is not selected: the box
    // starts empty and the operator picks one of the permitted companies.
    if (!companyPermitted(DBLookupComboBoxEmpresa->KeyValue())) DBLookupComboBoxEmpresa->setKeyValue(QVariant());
    Q_VerificaPermissao->close();
    Q_VerificaPermissao->paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioBanco());
    Q_VerificaPermissao->open();
    Permitido = flagOf(*Q_VerificaPermissao, "VISUALIZA_RASTREABILIDADE") == 1;
    B_LocalizaClick();
}

void TF_ManutencaoBrincos::PassaParametroMainQry()
{
    // No company or no date: the list is empty rather than an error.
    Main_QRY->paramByName(QStringLiteral("EMPRESA")).setValue(selectedCompany());
    Main_QRY->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    Main_QRY->paramByName(QStringLiteral("DATA")).setValue(dateParam(cxDateEditDataAbate->Date()));
    Main_QRY->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::DateTime);
}

void TF_ManutencaoBrincos::Panel1Param(QObject*)
{
    PassaParametroMainQry();
}

void TF_ManutencaoBrincos::B_LocalizaClick()
{
    Main_CDS->close();
    PassaParametroMainQry();
    Main_CDS->open();

    data::Query& q = *Q_VerificaSequenciaOrganizada;
    q.close();
    q.paramByName(QStringLiteral("EMPRESA")).setValue(selectedCompany());
    q.paramByName(QStringLiteral("DATA_ABATE")).setValue(dateParam(cxDateEditDataAbate->Date()));
    q.open();
    // Reorganising and undoing rewrite the day's records: not under NO_UPDATE.
    b_Reorganizar->setEnabled(!NO_Update());
    b_DesfazerReorganizacao->setEnabled(!NO_Update() && !q.eof()
                                        && q.fieldByName(QStringLiteral("POSSUI_REORGANIZACAO")).asFloat() == 1);
}

void TF_ManutencaoBrincos::cxDateEditDataAbateExit()
{
    B_LocalizaClick();
}

void TF_ManutencaoBrincos::Main_CDSAfterOpen()
{
    TCF_EntryGrid7::Main_CDSAfterOpen();
    if (data::isNull(selectedCompany())) return;

    // The first lot's date; an empty list has none and the check finds nothing.
    QVariant lotDate;
    if (!Main_CDS->isEmpty()) lotDate = Main_CDS->fieldByName(QStringLiteral("DATA")).value();
    data::Query& q = *Q_VerificaAbate;
    q.close();
    q.paramByName(QStringLiteral("DATA_ABATE")).setValue(lotDate);
    q.paramByName(QStringLiteral("EMPRESA")).setValue(selectedCompany());
    q.open();
    const bool unfinished = !q.eof();
    // Closed at once: an open cursor holds its read snapshot on the embedded
    // file, and this station would stop seeing what other stations store.
    q.close();
    if (unfinished) {
        b_Reorganizar->setVisible(false);
        b_DesfazerReorganizacao->setVisible(false);
        ui::MessageBox(QStringLiteral("Ainda não terminou o abate dos animais rastreados nesta data (")
                           + dayText(data::valueToDateTime(lotDate).date()) + QStringLiteral(") !"),
                       ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    const bool allowed = Permitido && PermiteReorganizar();
    b_Reorganizar->setVisible(allowed);
    b_DesfazerReorganizacao->setVisible(allowed);
}

void TF_ManutencaoBrincos::B_AlteraClick()
{
    // The filter panel's clear closes the list but leaves the button as it
    // was: without a current lot there is nothing to open.
    if (!Main_CDS->active() || Main_CDS->isEmpty()) return;
    auto* detail = new TF_ManutencaoBrincosDetalhe(lotSelection());
    // Released once pending window messages are processed, also on failure.
    struct Release {
        TF_ManutencaoBrincosDetalhe* w;
        ~Release() { w->deleteLater(); }
    } release{detail};
    detail->ShowModal();
}

void TF_ManutencaoBrincos::cds_brincosDBTableView1DblClick()
{
    if (B_Altera->isEnabled()) B_AlteraClick();
}

void TF_ManutencaoBrincos::runSequenceBlock(data::Query& block, const QString& question, const QString& success)
{
    const QDate day = cxDateEditDataAbate->Date();
    if (ui::MessageBox(question + dayText(day) + QStringLiteral("?"), ui::kCaptionConfirmacao,
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    QString failure;
    try {
        block.paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::Date);
        block.paramByName(QStringLiteral("DATA")).setValue(dateParam(day));
        block.paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(data::FieldType::Float);
        block.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(selectedCompany());
        // The whole day in one transaction: the routine holds the day from
        // before it reads the numbers until they are all written.
        data::ActionTransaction reorganisation(*block.connection());
        block.execSQL();
        reorganisation.commit();
    } catch (const Exception& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    ui::MessageBox(failure.isNull() ? success : QStringLiteral("Erro:") + failure, ui::kCaptionAdvertencia,
                   ui::MB_OK | ui::MB_ICONWARNING);
}

void TF_ManutencaoBrincos::b_ReorganizarClick()
{
    runSequenceBlock(*Q_ReorganizaSeq, QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: "),
                     QStringLiteral("Sequência organizada com sucesso!"));
}

void TF_ManutencaoBrincos::b_DesfazerReorganizacaoClick()
{
    runSequenceBlock(*Q_DesfazerReorganizacaoSequencia,
                     QStringLiteral("Deseja Desfazer a reorganização de toda a sequência do abate do dia: "),
                     QStringLiteral("Reorganização desfeita com Sucesso!"));
}

void TF_ManutencaoBrincos::b_historicoReorganizacaoClick()
{
    // The company selected in the box; the company list's current row counts
    // only while one is (with none, it is just the first company).
    SequenceHistoryDay day;
    day.day = cxDateEditDataAbate->Date();
    if (!data::isNull(DBLookupComboBoxEmpresa->KeyValue()) && cds_Empresa->active() && !cds_Empresa->isEmpty()) {
        const QVariant code = cds_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
        if (!data::isNull(code)) day.company = data::valueToFloat(code);
        day.companyName = cds_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    }
    auto history = std::make_unique<TF_ManutencaoBrincoHistoricoSequencia>(day, this);
    F_ManutencaoBrincoHistoricoSequencia = history.get();
    struct ClearReference {
        ~ClearReference() { F_ManutencaoBrincoHistoricoSequencia = nullptr; }
    } clear;
    history->ShowModal();
}

}  // namespace arven
