// The library-wide objects: created at load on the one connection, released
// by LibExit with the search dialogs before the connection module.
#include "library_fixture.h"

#include "search/global_search_dialog.h"
#include "search/multi_select_search_dialog.h"

using namespace arven;
using arven::testing::LibraryFixture;

class LoadOrder : public LibraryFixture {};

// Checks that loading the library made the connection module and both search dialogs, and that
// both dialogs are hidden on the module's own connection.
TEST_F(LoadOrder, LoadCreatesBothSearchDialogsHiddenOnTheLibrarysConnection)
{
    ASSERT_NE(Global_Library, nullptr);
    ASSERT_NE(F_PesquisaGlobal7, nullptr);
    ASSERT_NE(F_PesquisaGlobal7Report, nullptr);
    // Both dialogs are cast to ui::Form so one loop can check both captions, each "Pesquisa " with
    // a trailing space.
    for (ui::Form* dialog : {static_cast<ui::Form*>(F_PesquisaGlobal7), static_cast<ui::Form*>(F_PesquisaGlobal7Report)}) {
        EXPECT_EQ(dialog->Caption(), "Pesquisa ");
        EXPECT_FALSE(dialog->isVisible());
    }
    // The connections are compared by address, so both queries must use the module's DBXConnection
    // object itself.
    EXPECT_EQ(F_PesquisaGlobal7->query.connection(), &Global_Library->DBXConnection);
    EXPECT_EQ(F_PesquisaGlobal7Report->query.connection(), &Global_Library->DBXConnection);
}

TEST_F(LoadOrder, LibExitReleasesTheDialogsInOrderThenTheConnectionModule)
{
    library::DBSyncXE(connectionText());
    QStringList released;
    // Each destroyed handler records its name and checks the state of the object released before
    // or after it; the recorded list then proves the release order.
    QObject::connect(F_PesquisaGlobal7, &QObject::destroyed, [&] {
        released << "global search";
        // When the first dialog goes, the connection module must still be alive.
        EXPECT_NE(Global_Library, nullptr);
    });
    QObject::connect(F_PesquisaGlobal7Report, &QObject::destroyed, [&] {
        released << "multi-select search";
        EXPECT_EQ(F_PesquisaGlobal7, nullptr) << "its reference is cleared before the next release";
    });
    QObject::connect(Global_Library, &QObject::destroyed, [&] {
        released << "connection module";
        EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
    });
    library::LibExit();
    EXPECT_EQ(released, (QStringList{"global search", "multi-select search", "connection module"}));
    EXPECT_EQ(F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
    EXPECT_EQ(Global_Library, nullptr);
    library::load();  // TearDown unloads again
}
