// Statements on the anomaly rows of one animal (U_ManutencaoBrincosDetalhe's
// anomaly routines): whether a reason is recorded, marking and deleting the
// rows of a reason, inserting a manual row, the animal's leading reason, and
// the list reload that follows a change. The editing rules, the DIA check
// and the anomaly tab all use these; each one-shot statement is its own
// object, released also when it fails.
#include "eartag/lot_detail_window.h"

#include "platform/data/value.h"
#include "session/global_library.h"

namespace arven {

namespace {

const QString kBandaTodas = QStringLiteral("T");

// The rows of a reason, of one band unless "T".
QString rowsOf(const QString& banda)
{
    QString where = QStringLiteral(
        "   where id_registro_abate = :id_registro_abate\n"
        "     and motivo_desclassificacao = :motivo_desclassificacao");
    if (banda != kBandaTodas) where += QStringLiteral("\n     and banda = :banda");
    return where + QStringLiteral(";\n");
}

void runOnRows(const QString& statement, const QString& motivo, const QString& banda, double id)
{
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral("begin\n") + statement + rowsOf(banda) + QStringLiteral("  commit;\nend;\n"));
    q.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(id);
    q.paramByName(QStringLiteral("motivo_desclassificacao")).setAsString(motivo);
    if (banda != kBandaTodas) q.paramByName(QStringLiteral("banda")).setAsString(banda);
    q.execSQL();
}

}  // namespace

void TF_ManutencaoBrincosDetalhe::buildAnomalyStatements()
{
    Q_InsereAnomalia = makeQuery(QStringLiteral("Q_InsereAnomalia"), QStringLiteral(
        "begin\n"
        "  insert into ARVEN_PEC.HISTORICO_ANOMALIA\n"
        "    (id_historico_anomalia, id_registro_abate, resultado_classificacao, motivo_desclassificacao, ponto_controle, banda, manual)\n"
        "  values\n"
        "    (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :id_registro_abate, :resultado_classificacao, :motivo_desclassificacao,\n"
        "     :ponto_controle, nvl(:banda, 'AB'), 1);\n"
        "  commit;\n"
        "end;\n"));
    Q_InsereAnomalia->paramByName(QStringLiteral("id_registro_abate")).setDataType(data::FieldType::Float);
    for (const char* p : {"resultado_classificacao", "motivo_desclassificacao", "ponto_controle", "banda"})
        Q_InsereAnomalia->paramByName(QString::fromLatin1(p)).setDataType(data::FieldType::String);
}

bool TF_ManutencaoBrincosDetalhe::ExisteAnomalia(const QString& motivo, const QString& banda, double idRegistroAbate)
{
    // Rows of the whole animal (pen, bleeding rail, chronology; no point
    // counts as the rail) match whatever their band.
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral(
        "select 1 existe\n"
        "  from ARVEN_PEC.HISTORICO_ANOMALIA h\n"
        " where h.id_registro_abate = :id_registro_abate\n"
        "   and h.motivo_desclassificacao = :motivo\n"
        "   and h.banda = case when nvl(h.ponto_controle,'CAL') in ('CUR', 'CAL', 'CRO' ) then h.banda else :banda end\n"));
    q.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
    q.paramByName(QStringLiteral("motivo")).setAsString(motivo);
    q.paramByName(QStringLiteral("banda")).setAsString(banda);
    q.open();
    return !q.eof();
}

void TF_ManutencaoBrincosDetalhe::MarcaAnomaliaManual(const QString& motivo, const QString& banda, double idRegistroAbate)
{
    runOnRows(QStringLiteral("  update ARVEN_PEC.HISTORICO_ANOMALIA set MANUAL = 1\n"), motivo, banda, idRegistroAbate);
}

void TF_ManutencaoBrincosDetalhe::ExcluiAnomalia(const QString& motivo, const QString& banda, double idRegistroAbate)
{
    runOnRows(QStringLiteral("  delete from ARVEN_PEC.HISTORICO_ANOMALIA\n"), motivo, banda, idRegistroAbate);
}

void TF_ManutencaoBrincosDetalhe::AtualizaMotivoRegistro(const QString& motivo, double idRegistroAbate)
{
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral(
        "begin\n"
        "  update ARVEN_PEC.REGISTRO_ABATE set motivo_desclassificacao = :motivo_desclassificacao\n"
        "   where id_registro_abate = :id_registro_abate;\n"
        "  commit;\n"
        "end;\n"));
    // Empty text binds as null.
    q.paramByName(QStringLiteral("motivo_desclassificacao")).setAsString(motivo);
    q.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
    q.execSQL();
}

void TF_ManutencaoBrincosDetalhe::InsereAnomalia(double idRegistroAbate, const QString& resultado, const QString& motivo,
                                                  const QString& pontoControle, const QString& banda)
{
    data::Query& q = *Q_InsereAnomalia;
    q.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
    q.paramByName(QStringLiteral("resultado_classificacao")).setAsString(resultado);
    q.paramByName(QStringLiteral("motivo_desclassificacao")).setAsString(motivo);
    q.paramByName(QStringLiteral("ponto_controle")).setAsString(pontoControle);
    q.paramByName(QStringLiteral("banda")).setAsString(banda);
    q.execSQL();
}

void TF_ManutencaoBrincosDetalhe::RecarregaRegistros()
{
    if (!p_MarcouEtiqueta) {
        // One reload of the animal's tabs at the end, not one for each row
        // the reopening and the search pass over.
        reloadingAnimals_ = true;
        try {
            cds_Brincos->close();
            cds_Brincos->open();
            cds_Brincos->locate(QStringLiteral("ID_REGISTRO_ABATE"), id_registro_abate);
        } catch (...) {
            reloadingAnimals_ = false;
            throw;
        }
        reloadingAnimals_ = false;
        // The row change the reopening held back: anomalies, occurrences
        // and the animal's last control point.
        if (vAtualizarHistoricoAnomalia) {
            cds_BrincosAfterScroll(*cds_Brincos);
        } else {
            reloadAnomalies();
        }
    } else {
        reloadAnomalies();
    }
    p_MarcouEtiqueta = false;
}

}  // namespace arven
