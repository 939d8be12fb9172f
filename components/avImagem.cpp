#include "components/avImagem.h"

#include <QIcon>

// Resources of a static library are registered by hand, outside any namespace.
static void initFilterGlyphs()
{
    Q_INIT_RESOURCE(avFiltro);
}

namespace arven {

TFrmAvImagem::TFrmAvImagem(QWidget* owner) : ui::Form(owner)
{
    initFilterGlyphs();
    setObjectName(QStringLiteral("FrmAvImagem"));
    spdImagem = new ui::SpeedButton(this, QStringLiteral("spdImagem"));
    spdImagem->setGlyph(QIcon(QStringLiteral(":/avFiltro/icons/search.xpm")));
    spdClear = new ui::SpeedButton(this, QStringLiteral("spdClear"));
    spdClear->setGlyph(QIcon(QStringLiteral(":/avFiltro/icons/clear.xpm")));
}

}  // namespace arven
