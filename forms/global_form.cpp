/*
 * Builds the root window's layout and the helpers descendants use to fill it. The constructor
 * stacks a white toolbar strip (a 5-pixel top margin, the button row ToolBar1 and a bevel) above
 * client_, an empty vertical layout. ToolBar1's row ends in a stretch, and addToolButton and
 * addToolSeparator insert in front of it, so added items line up from the left. FormKeyPress turns
 * Enter into a move to the next control, except inside a database grid.
 */
#include "forms/global_form.h"

#include "platform/data/provider_flags.h"
#include "platform/ui/grid_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be called outside any namespace; it registers the forms resource that holds
// the :/forms/icons glyphs used by the toolbar buttons and menus.
static void initFormGlyphs()
{
    Q_INIT_RESOURCE(forms);
}

namespace arven {

namespace {
const QColor kNavy(0x00, 0x00, 0x80);
}

TCF_Global_Form7::TCF_Global_Form7(QWidget* owner) : ui::Form(owner)
{
    initFormGlyphs();
    setCaption(QStringLiteral("<Inserir um Título>"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    Panel_ToolBar = new ui::Panel(this, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setColor(Qt::white);
    auto* bar = new QVBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    Panel_TopToolBar = new ui::Panel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setColor(Qt::white);
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = new ui::Panel(Panel_ToolBar, QStringLiteral("ToolBar1"));
    ToolBar1->setColor(Qt::white);
    toolLayout_ = new QHBoxLayout(ToolBar1);
    toolLayout_->setContentsMargins(0, 0, 0, 0);
    toolLayout_->setSpacing(0);
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setFixedWidth(4);
    Panel_Separator_1 = new ui::Panel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setColor(Qt::white);
    Panel_Separator_1->setFixedWidth(1);
    toolLayout_->addWidget(Template_Separator1);
    toolLayout_->addWidget(Panel_Separator_1);
    toolLayout_->addStretch(1);
    Bevel_Panel = new ui::Bevel(Panel_ToolBar, QStringLiteral("Bevel_Panel"));
    bar->addWidget(Panel_TopToolBar);
    bar->addWidget(ToolBar1);
    bar->addWidget(Bevel_Panel);
    main->addWidget(Panel_ToolBar);

    client_ = new QVBoxLayout;
    client_->setContentsMargins(0, 0, 0, 0);
    client_->setSpacing(0);
    // Stretch factor 1 gives the client area all the height the toolbar strip leaves.
    main->addLayout(client_, 1);

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

ui::SpeedButton* TCF_Global_Form7::addToolButton(const QString& name, const QString& caption, const QString& hint,
                                                 const QString& glyph)
{
    auto* b = new ui::SpeedButton(ToolBar1, name, caption, hint);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setFontColor(kNavy);
    b->setIconSize(QSize(20, 20));
    b->setMinimumWidth(70);
    // An empty glyph leaves the button without an icon; otherwise the name picks a file, for
    // example "novo" loads :/forms/icons/novo.xpm.
    if (!glyph.isEmpty())
        b->setGlyph(QIcon(QStringLiteral(":/forms/icons/%1.xpm").arg(glyph)));
    b->setStyleSheet(QStringLiteral("QToolButton { color: #000080; font-weight: bold; border: none; padding: 1px 4px; }"
                                    "QToolButton:hover { background: #E8EEF8; }"
                                    "QToolButton:disabled { color: #A0A0A0; }"));
    // count() - 1 is the index of the trailing stretch, so each new button goes just before it:
    // after Template_Separator1, Panel_Separator_1 and every earlier item.
    toolLayout_->insertWidget(toolLayout_->count() - 1, b);
    return b;
}

QWidget* TCF_Global_Form7::addToolSeparator(const QString& name)
{
    auto* line = new QFrame(ToolBar1);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(8);
    toolLayout_->insertWidget(toolLayout_->count() - 1, line);
    return line;
}

// Thin wrappers so descendants can call the data routines as members of the form.
void TCF_Global_Form7::SetFlagField(data::Query& DataSet, const QStringList& Field, data::ProviderFlags Flags)
{
    data::SetFlagField(DataSet, Field, Flags);
}

void TCF_Global_Form7::SetFlagKey(data::Query& DataSet, const QStringList& Keys)
{
    data::SetFlagKey(DataSet, Keys);
}

bool TCF_Global_Form7::FormKeyPress(QKeyEvent* event)
{
    // Alt+Enter and Ctrl+Enter are left to other handlers, since they serve as shortcuts (Altera1
    // uses Alt+Return, Modifica1 Ctrl+Return).
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    if (!enter)
        return false;
    QWidget* focus = focusWidget();
    // An open cell editor belongs to its grid.
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<ui::DBGrid*>(w)) {
            // Returning false lets the grid still receive the Enter after the column moves.
            grid->selectNextColumn();
            return false;
        }
    }
    // focusNextChild follows the tab order, as Tab would.
    focusNextChild();
    return true;
}

}  // namespace arven
