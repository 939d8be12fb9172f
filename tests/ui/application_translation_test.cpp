// The application object speaks Portuguese in Qt's own texts: the edits'
// context menu and the buttons Qt supplies.
#include "platform/ui/application.h"
#include "tests/ui/ui_test_support.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace arven::ui::testing {
namespace {

class ApplicationTranslationTest : public WindowTest {};

TEST_F(ApplicationTranslationTest, QtsOwnTextsArePortuguese)
{
    // Fails the test unless Qt's own Brazilian Portuguese catalogue could be installed, and names
    // the package that supplies it.
    ASSERT_TRUE(installQtTranslations()) << "qtbase_pt_BR not found (Debian package qt6-translations-l10n)";

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Desfazer"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Colar"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Undo")));

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Buttons that Qt creates take their text from the same installed translation.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

}  // namespace
}  // namespace arven::ui::testing
