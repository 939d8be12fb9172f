// A changed destination typification of band A or B (U_ManutencaoBrincosDetalhe,
// part of cds_BrincosBeforePost): the refusals (closed lot, inactive or
// unknown typification), then the writes (the previous destination's
// anomaly removed, the new one's condemnation recorded, the weighing's
// typification updated). Bands are on when the company disqualifies by band;
// off, band A stands for the whole carcass.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

namespace arven {

namespace {

// Text to integer as the weighing update takes it: empty or not a number is 0.
qint64 integerOfText(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok) return n;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

// What a destination typification disqualifies: whether it condemns, the
// reason it records and at which control point.
struct TypificationReason {
    bool condemns = false;
    QString reason, point;
};

using eartag::isOne;

}  // namespace

void TF_ManutencaoBrincosDetalhe::checkDestination(data::ClientDataSet& row, bool bandB, bool bandsOn)
{
    if (lot_.closed) {
        ui::MessageDlg(QStringLiteral("Atenção! Não é possível alterar o Destino em Lotes com Abate Encerrado!"),
                       ui::DialogType::Warning, ui::mbOK);
        throw EAbort();
    }
    const QVariant nova = row.fieldByName(bandB ? QStringLiteral("ID_TIPIFICACAO_B") : QStringLiteral("ID_TIPIFICACAO")).value();
    if (data::isNull(nova)) return;
    // No active row: inactive, or no longer registered at all.
    const QVariant ativa = BuscaValor(QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), QStringLiteral("ID_TIPIFICACAO_GADO"),
                                      QStringLiteral("ID_TIPIFICACAO_GADO"), nova, QStringLiteral("ATIVO = 1"));
    if (!data::isNull(ativa)) return;
    const QString text = bandB    ? QStringLiteral("O Destino Banda B está inativo. Verifique")
                         : bandsOn ? QStringLiteral("O Destino Banda A está inativo. Verifique")
                                   : QStringLiteral("O Destino está inativo. Verifique");
    ui::MessageBox(text, ui::kCaptionErro, ui::MB_OK | ui::MB_ICONERROR);
    row.cancel();
    throw EAbort();
}

void TF_ManutencaoBrincosDetalhe::writeDestination(data::ClientDataSet& row, bool bandB, bool bandsOn)
{
    const data::DataSetField& tipificacao =
        row.fieldByName(bandB ? QStringLiteral("ID_TIPIFICACAO_B") : QStringLiteral("ID_TIPIFICACAO"));
    const QVariant anterior = tipificacao.oldValue();
    const QVariant nova = tipificacao.value();
    const double registro = row.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asFloat();
    const QString banda = bandB ? QStringLiteral("B") : bandsOn ? QStringLiteral("A") : QStringLiteral("AB");

    auto reasonOf = [this](const QVariant& id) {
        data::Query& q = *Q_Desclassificacao;
        q.close();
        q.paramByName(QStringLiteral("id_tipificacao_gado")).setValue(id);
        q.open();
        TypificationReason d;
        if (!q.eof()) {
            d.condemns = isOne(q.fieldByName(QStringLiteral("CONDENACAO")));
            d.reason = q.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString();
            d.point = q.fieldByName(QStringLiteral("PONTO_CONTROLE")).asString();
        }
        q.close();
        return d;
    };

    // The anomaly the previous destination caused (bands off: of every band).
    const TypificationReason antes = reasonOf(data::isNull(anterior) ? nova : anterior);
    const QString bandaExclusao = bandB ? QStringLiteral("B") : bandsOn ? QStringLiteral("A") : QStringLiteral("T");
    MarcaAnomaliaManual(antes.reason, bandaExclusao, registro);
    ExcluiAnomalia(antes.reason, bandaExclusao, registro);

    // A condemning destination records its reason when the carcass's final
    // destination lists that reason as disqualifying.
    if (!data::isNull(nova)) {
        const TypificationReason depois = reasonOf(nova);
        if (depois.condemns) {
            data::Query& d = *Q_Destino;
            d.close();
            d.paramByName(QStringLiteral("id_destino_abate"))
                .setValue(row.fieldByName(bandB ? QStringLiteral("PROCEDENCIA_CLASSFINAL_B")
                                                : QStringLiteral("PROCEDENCIA_CLASSFINAL")).value());
            d.open();
            const QString sigla = d.eof() ? QString() : d.fieldByName(QStringLiteral("SIGLA")).asString();
            d.close();
            data::Query& m = *Q_MotivoDesclassifica;
            m.close();
            m.paramByName(QStringLiteral("sigla_destino")).setAsString(sigla);
            m.paramByName(QStringLiteral("sigla_motivo")).setAsString(depois.reason);
            m.open();
            const bool desclassifica = !m.eof() && isOne(m.fieldByName(QStringLiteral("DESCLASSIFICA")));
            m.close();
            if (desclassifica) InsereAnomalia(registro, QStringLiteral("NE"), depois.reason, depois.point, banda);
        }
    }

    // The weighing follows; cleared writes 0, no weighing updates nothing.
    const QString coluna = bandB ? QStringLiteral("ID_TIPIFICACAO_GADO_B") : QStringLiteral("ID_TIPIFICACAO_GADO");
    data::Query w(mainConnection());
    w.setSQL(QStringLiteral("UPDATE ARVEN_PEC.CARCACA_PESAGEM SET %1 = :%1  ").arg(coluna)
             + QStringLiteral(" WHERE  ID_CARCACA_PESAGEM = :ID_CARCACA_PESAGEM "));
    w.paramByName(coluna).setAsInteger(integerOfText(tipificacao.asString()));
    w.paramByName(QStringLiteral("ID_CARCACA_PESAGEM"))
        .setAsInteger(integerOfText(row.fieldByName(QStringLiteral("ID_CARCACA_PESAGEM")).asString()));
    w.execSQL();
}

}  // namespace arven
