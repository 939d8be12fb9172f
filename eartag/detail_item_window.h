#pragma once
// TF_ManutencaoBrincosDetalheItem (unit U_ManutencaoBrincosDetalheItem),
// "Consulta de Rastreabilidade Detalhe Item": one animal record of the lot
// detail window on a form: its DIA document, sex, age class and destination,
// bound to the detail window's animal list (ds_Brincos). The detail window's
// data control makes it when asked to insert or edit a record; in this
// module nothing asks it, so the window is not shown to the operator.
#include "eartag/lot_snapshot.h"
#include "forms/detail_grid_form.h"

#include <memory>

namespace arven::data {
class Query;
class Provider;
class ClientDataSet;
class DataSource;
}  // namespace arven::data

namespace arven {

class TDBLookupComboBox;
class TDBRadioGroup;
class TDBText;

class TF_ManutencaoBrincosDetalheItem : public TCF_DetailGrid7 {
    Q_OBJECT

public:
    // `animals`: the lot detail window's ds_Brincos; `lot`: its lot, read
    // when the window shows (the detail window outlives it).
    TF_ManutencaoBrincosDetalheItem(data::DataSource* animals, const LotSnapshot& lot, QWidget* owner = nullptr);
    ~TF_ManutencaoBrincosDetalheItem() override;

    ui::Label* Label1;
    TDBLookupComboBox* DBLookupComboBoxDIA;
    TDBRadioGroup* DBRadioGroup1;
    ui::Label* Label2;
    TDBLookupComboBox* dbLkpIdade;
    ui::Label* Label3;
    TDBLookupComboBox* DBLookupComboBox4;
    ui::Label* Label4;
    TDBText* DBText1;
    ui::Label* Label5;
    TDBText* DBText2;  // the lot's SEQUENCIA

    data::Query* Q_Dia;
    data::ClientDataSet* cds_Dia;
    data::DataSource* ds_Dia;
    data::Query* Q_Tipificacao;
    data::ClientDataSet* cds_Tipificacao;
    data::DataSource* ds_Tipificacao;
    data::Query* Q_Idade;
    data::ClientDataSet* cdsIdade;
    data::DataSource* dsIdade;

protected:
    void FormShow() override;

private:
    struct Chain;
    Chain& chain(const QString& query, const QString& provider, const QString& dataSet, const QString& source,
                 const QString& sql);
    std::vector<std::unique_ptr<Chain>> chains_;
    const LotSnapshot& lot_;
};

}  // namespace arven
