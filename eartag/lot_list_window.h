#pragma once
// TF_ManutencaoBrincos, "Consulta de Rastreabilidade": the window the host
// opens; the day's slaughter lots of a company.
#include "platform/ui/form.h"

namespace arven {

class TF_ManutencaoBrincos : public ui::Form {
    Q_OBJECT

public:
    explicit TF_ManutencaoBrincos(QWidget* owner = nullptr);
};

// The library-wide reference to the most recently created lot list.
extern TF_ManutencaoBrincos* F_ManutencaoBrincos;

}  // namespace arven
