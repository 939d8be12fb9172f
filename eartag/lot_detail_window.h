#pragma once
// TF_ManutencaoBrincosDetalhe, "Consulta de Rastreabilidade Detalhe": the
// animals of one slaughter lot. The lot list sets the lot id in Q_Brincos
// (parameter ID_LOTE_ABATE, as an integer) and shows the window modally;
// everything else the window reads from the current lot list.
//
// For now the window carries only that entry point: its layout, lists and
// rules are built on top of it.
#include "forms/C_Single_Form.h"
#include "platform/data/query.h"

#include <memory>

namespace arven {

class TF_ManutencaoBrincosDetalhe : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_ManutencaoBrincosDetalhe(QWidget* owner = nullptr);
    ~TF_ManutencaoBrincosDetalhe() override;

    // The animal records of the lot; its parameter ID_LOTE_ABATE is the lot.
    data::Query* Q_Brincos;

private:
    std::unique_ptr<data::Query> brincos_;
};

// The library-wide reference to the lot detail window being shown.
extern TF_ManutencaoBrincosDetalhe* F_ManutencaoBrincosDetalhe;

}  // namespace arven
