#include "components/filter_panel_glyphs.h"

#include <QIcon>

// Resources of a static library are registered by hand, outside any namespace.
static void initFilterGlyphs()
{
    Q_INIT_RESOURCE(filter_panel);
}

namespace arven {

TFrmAvImagem::TFrmAvImagem(QWidget* owner) : ui::Form(owner)
{
    initFilterGlyphs();
    setObjectName(QStringLiteral("FrmAvImagem"));
    spdImagem = new ui::SpeedButton(this, QStringLiteral("spdImagem"));
    spdImagem->setGlyph(QIcon(QStringLiteral(":/filter_panel/icons/search.xpm")));
    spdClear = new ui::SpeedButton(this, QStringLiteral("spdClear"));
    spdClear->setGlyph(QIcon(QStringLiteral(":/filter_panel/icons/clear.xpm")));
}

}  // namespace arven
