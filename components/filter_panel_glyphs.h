#pragma once
// TFrmAvImagem, the glyph holder of the filter panel (unit avFiltro): a window never shown whose two
// speed buttons carry the search and clear glyphs that each new panel copies.
#include "platform/ui/form.h"
#include "platform/ui/speed_button.h"

namespace arven {

class TFrmAvImagem : public ui::Form {
    Q_OBJECT

public:
    explicit TFrmAvImagem(QWidget* owner = nullptr);

    ui::SpeedButton* spdImagem;
    ui::SpeedButton* spdClear;
};

}  // namespace arven
