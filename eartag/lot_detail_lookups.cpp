// The lists an animal's DIA and ear tag are chosen from, and the lot
// destination's traceability codes.
#include "eartag/lot_detail_window.h"

#include "platform/data/value.h"

namespace arven {

void TF_ManutencaoBrincosDetalhe::CarregaSiglaRastreabilidade(double idDestino)
{
    data::Query& q = *Q_SiglaRastreabilidade;
    q.close();
    q.paramByName(QStringLiteral("ID_DESTINO_ABATE")).setAsFloat(idDestino);
    q.open();
    if (q.eof()) {
        SiglaRastreabilidade.setDefaults();
        return;
    }
    // A code the destination does not define keeps its earlier value.
    for (; !q.eof(); q.next())
        SiglaRastreabilidade.assign(q.fieldByName(QStringLiteral("SIGLA")).asString(),
                                    q.fieldByName(QStringLiteral("IDENTIFICACAO_SIGLA")).asString());
}

void TF_ManutencaoBrincosDetalhe::RefreshChoiceLists()
{
    // Both lists for the animal current now, with the lot list's company and date.
    QVariant lote, registro;
    if (cds_Brincos->active() && !cds_Brincos->isEmpty()) {
        lote = cds_Brincos->fieldByName(QStringLiteral("ID_LOTE_ABATE")).value();
        registro = cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value();
    } else {
        // A lot without animals still offers its own DIAs: the lot opened.
        lote = Q_Brincos->paramByName(QStringLiteral("ID_LOTE_ABATE")).value();
    }
    const QVariant empresa = lot_.selection.company;
    const QVariant data = lot_.selection.dayParam();
    for (auto [cds, q] : {std::pair{cds_Dia, Q_Dia}, std::pair{cds_NumeroBrinco, Q_NumeroBrinco}}) {
        cds->close();
        q->close();
        q->paramByName(QStringLiteral("LOTE")).setValue(lote);
        q->paramByName(QStringLiteral("EMPRESA")).setValue(empresa);
        q->paramByName(QStringLiteral("DATA")).setValue(data);
        q->paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setValue(registro);
        cds->open();
    }
}

void TF_ManutencaoBrincosDetalhe::DTVGtaNUMERO_DIAPropertiesInitPopup()
{
    RefreshChoiceLists();
}

void TF_ManutencaoBrincosDetalhe::DTVGtaNUMERO_BRINCOPropertiesInitPopup()
{
    RefreshChoiceLists();
}

}  // namespace arven
