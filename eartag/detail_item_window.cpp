/*
 * Builds the detail window for one animal of a slaughter lot. It holds three lookup lists (DIAs,
 * typifications, ages), each a Chain owned by chains_, and a grid of controls bound to the animals
 * source passed in. Q_Dia, cds_Dia and the other raw pointers point into those Chains. FormShow
 * fills the DIA query's parameters from the lot snapshot and reopens all three lists on every
 * show, and the destructor releases the bound controls first.
 */
#include "eartag/detail_item_window.h"

#include "components/db_lookup_combo.h"
#include "components/db_radio_group.h"
#include "components/db_text.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/provider_flags.h"
#include "platform/data/query.h"
#include "platform/data/value.h"
#include "session/global_library.h"

#include <QGridLayout>

namespace arven {

// One list: query -> provider -> cached dataset -> data source.
struct TF_ManutencaoBrincosDetalheItem::Chain {
    // Members are built in declaration order, each taking a pointer to the one declared before it.
    // Reordering them would hand over a member not yet built; they are destroyed in reverse, the
    // source first.
    data::Query query;
    data::Provider provider;
    data::ClientDataSet dataSet;
    data::DataSource source;
    Chain(data::Connection* c, const QString& q, const QString& p, const QString& d, const QString& s)
        : query(c, q), provider(&query, p), dataSet(d), source(&dataSet, s)
    {
        // The dataset fetches through the provider, which reads the query.
        dataSet.setProvider(&provider);
    }
};

TF_ManutencaoBrincosDetalheItem::Chain& TF_ManutencaoBrincosDetalheItem::chain(
    const QString& query, const QString& provider, const QString& dataSet, const QString& source, const QString& sql)
{
    // Each Chain sits behind its own unique_ptr, so adding to chains_ never moves a Chain. The
    // returned reference and the pointers stored from it stay valid.
    chains_.push_back(std::make_unique<Chain>(mainConnection(), query, provider, dataSet, source));
    chains_.back()->query.setSQL(sql);
    return *chains_.back();
}

TF_ManutencaoBrincosDetalheItem::TF_ManutencaoBrincosDetalheItem(data::DataSource* animals, const LotSnapshot& lot,
                                                                 QWidget* owner)
    : TCF_DetailGrid7(owner), lot_(lot)
{
    setObjectName(QStringLiteral("F_ManutencaoBrincosDetalheItem"));
    setCaption(QStringLiteral("Consulta de Rastreabilidade Detalhe Item"));

    // The DIAs of the lot not yet on another record of the lot, then the
    // traceability codes used in place of a DIA number.
    Chain& dia = chain(QStringLiteral("Q_Dia"), QStringLiteral("dsp_Dia"), QStringLiteral("cds_Dia"),
                       QStringLiteral("ds_Dia"), QStringLiteral(
        "SELECT DISTINCT D.NUMERO_DIA, D.ID_DIA\n"
        "  FROM ARVEN_PEC.DIA D, ARVEN_PEC.GTA G, ARVEN_PEC.RECEBIMENTO_GADO RE,\n"
        "       ARVEN_PEC.ITEM_RECEBIMENTO_GADO I, ARVEN_PEC.LOTE_ABATE_CURRAL L\n"
        " WHERE G.ID_GTA = D.ID_GTA\n"
        "   AND RE.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
        "   AND I.ID_RECEBIMENTO_GADO = RE.ID_RECEBIMENTO_GADO\n"
        "   AND L.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
        "   AND L.ID_LOTE_ABATE = :LOTE\n"
        "   AND RE.ID_ORDEM_COMPRA_GADO = :OC\n"
        "   AND NOT EXISTS (SELECT 1 FROM ARVEN_PEC.REGISTRO_ABATE R\n"
        "                    WHERE R.ID_DIA = D.ID_DIA AND R.CODIGO_EMPRESA = :EMPRESA\n"
        "                      AND R.DATA_ABATE = :DATA AND R.ID_LOTE_ABATE = :LOTE)\n"
        "UNION ALL SELECT 'SB', 0 FROM DUAL\n"
        "UNION ALL SELECT 'SB-EX', -1 FROM DUAL\n"
        "UNION ALL SELECT 'NR', -2 FROM DUAL\n"));
    // :LOTE appears twice in the statement but is one parameter. The fixed UNION rows carry ID_DIA
    // 0, -1 and -2.
    Q_Dia = &dia.query;
    cds_Dia = &dia.dataSet;
    ds_Dia = &dia.source;
    // The types are fixed before any value is set, since FormShow can give OC and LOTE a null
    // QVariant, which carries no type.
    Q_Dia->paramByName(QStringLiteral("OC")).setDataType(data::FieldType::Float);
    Q_Dia->paramByName(QStringLiteral("LOTE")).setDataType(data::FieldType::Float);
    Q_Dia->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    Q_Dia->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::DateTime);
    Q_Dia->afterOpen = [](data::Query& q) { data::SetFlagKey(q, {QStringLiteral("ID_DIA")}); };
    // This runs on every open of the dataset, so each reopen in FormShow gets the label and the
    // required flags again.
    cds_Dia->afterOpen = [](data::ClientDataSet& ds) {
        ds.fieldByName(QStringLiteral("NUMERO_DIA")).setDisplayLabel(QStringLiteral("D.I.A."));
        ds.fieldByName(QStringLiteral("NUMERO_DIA")).setRequired(true);
        ds.fieldByName(QStringLiteral("ID_DIA")).setRequired(true);
    };

    // Only rows with CONDENACAO = 0 are offered as destinations.
    Chain& tip = chain(QStringLiteral("Q_Tipificacao"), QStringLiteral("dsp_Tipificacao"),
                       QStringLiteral("cds_Tipificacao"), QStringLiteral("ds_Tipificacao"), QStringLiteral(
        "SELECT ID_TIPIFICACAO_GADO, DESCRICAO, DESCONTO, SIGLA\n"
        "  FROM ARVEN_PEC.TIPIFICACAO_GADO\n"
        " WHERE CONDENACAO = 0\n"));
    Q_Tipificacao = &tip.query;
    cds_Tipificacao = &tip.dataSet;
    ds_Tipificacao = &tip.source;

    Chain& idade = chain(QStringLiteral("Q_Idade"), QStringLiteral("dspIdade"), QStringLiteral("cdsIdade"),
                         QStringLiteral("dsIdade"), QStringLiteral("SELECT * FROM ARVEN_PEC.IDADE\n"));
    Q_Idade = &idade.query;
    cdsIdade = &idade.dataSet;
    dsIdade = &idade.source;

    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    Label4 = new ui::Label(page, QStringLiteral("Label4"), QStringLiteral("Data do Abate"));
    // DBText2 has no data binding; FormShow writes the lot's sequence into it.
    DBText1 = new TDBText(page, QStringLiteral("DBText1"));
    DBText1->setDataSource(animals);
    DBText1->setDataField(QStringLiteral("DATA_ABATE"));
    Label5 = new ui::Label(page, QStringLiteral("Label5"), QStringLiteral("Lote:"));
    DBText2 = new TDBText(page, QStringLiteral("DBText2"));
    Label1 = new ui::Label(page, QStringLiteral("Label1"), QStringLiteral("DIA"));
    DBLookupComboBoxDIA = new TDBLookupComboBox(page, QStringLiteral("DBLookupComboBoxDIA"));
    // The combo writes ID_DIA into the animal's row and shows NUMERO_DIA. Picking one of the fixed
    // rows stores 0, -1 or -2.
    DBLookupComboBoxDIA->setListSource(ds_Dia, QStringLiteral("ID_DIA"), QStringLiteral("NUMERO_DIA"));
    DBLookupComboBoxDIA->setDataSource(animals);
    DBLookupComboBoxDIA->setDataField(QStringLiteral("ID_DIA"));
    DBRadioGroup1 = new TDBRadioGroup(page, QStringLiteral("DBRadioGroup1"), QStringLiteral("Sexo"));
    // "Macho" stores "M" and "Fêmea" stores "F" in SEXO.
    DBRadioGroup1->setItems({QStringLiteral("Macho"), QStringLiteral("Fêmea")}, {QStringLiteral("M"), QStringLiteral("F")}, 2);
    DBRadioGroup1->setDataSource(animals);
    DBRadioGroup1->setDataField(QStringLiteral("SEXO"));
    Label2 = new ui::Label(page, QStringLiteral("Label2"), QStringLiteral("Idade"));
    dbLkpIdade = new TDBLookupComboBox(page, QStringLiteral("dbLkpIdade"));
    dbLkpIdade->setListSource(dsIdade, QStringLiteral("ID_IDADE"), QStringLiteral("DESCRICAO"));
    dbLkpIdade->setDataSource(animals);
    dbLkpIdade->setDataField(QStringLiteral("ID_IDADE"));
    Label3 = new ui::Label(page, QStringLiteral("Label3"), QStringLiteral("Destino"));
    DBLookupComboBox4 = new TDBLookupComboBox(page, QStringLiteral("DBLookupComboBox4"));
    // The chosen ID_TIPIFICACAO_GADO is stored in the animal's ID_TIPIFICACAO.
    DBLookupComboBox4->setListSource(ds_Tipificacao, QStringLiteral("ID_TIPIFICACAO_GADO"), QStringLiteral("DESCRICAO"));
    DBLookupComboBox4->setDataSource(animals);
    DBLookupComboBox4->setDataField(QStringLiteral("ID_TIPIFICACAO"));
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(DBText1, 0, 1);
    grid->addWidget(Label5, 0, 2);
    grid->addWidget(DBText2, 0, 3);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(DBLookupComboBoxDIA, 1, 1, 1, 3);
    grid->addWidget(DBRadioGroup1, 2, 0, 1, 4);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(dbLkpIdade, 3, 1, 1, 3);
    grid->addWidget(Label3, 4, 0);
    grid->addWidget(DBLookupComboBox4, 4, 1, 1, 3);
    // Stretch 1 lets the page take the spare height of the client area.
    clientLayout()->addWidget(page, 1);
}

TF_ManutencaoBrincosDetalheItem::~TF_ManutencaoBrincosDetalheItem()
{
    // The bound controls go before the lists they show.
    releaseControls();
}

void TF_ManutencaoBrincosDetalheItem::FormShow()
{
    // The base window's show handling runs before the lists are refreshed.
    TCF_DetailGrid7::FormShow();
    DBText2->setText(lot_.sequence);
    const LotSelection& list = lot_.selection;
    // A non-null value goes through data::valueToFloat; a null stays a null QVariant rather than
    // becoming 0.
    auto number = [](const QVariant& v) { return data::isNull(v) ? QVariant() : QVariant(data::valueToFloat(v)); };
    // The dataset is closed before the parameters change, so the open below runs the statement
    // again with the new lot, purchase order, company and day.
    cds_Dia->close();
    Q_Dia->paramByName(QStringLiteral("OC")).setValue(number(lot_.purchaseOrder));
    Q_Dia->paramByName(QStringLiteral("LOTE")).setValue(number(lot_.lotId));
    Q_Dia->paramByName(QStringLiteral("EMPRESA")).setValue(list.company);
    Q_Dia->paramByName(QStringLiteral("DATA")).setValue(list.dayParam());
    cds_Dia->open();
    // "SB" is what the list shows first; the record's DIA is not written.
    DBLookupComboBoxDIA->setKeyValue(0.0);
    // Ages and typifications are fetched again on every show.
    cdsIdade->close();
    cdsIdade->open();
    cds_Tipificacao->close();
    cds_Tipificacao->open();
}

}  // namespace arven
