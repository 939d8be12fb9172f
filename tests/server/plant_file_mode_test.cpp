// A plant file, and the files SQLite keeps beside it, are the operator's
// alone, whatever the umask of the program that made them.
#include "server_fixture.h"

#include "platform/sqlite/sqlite_driver.h"

#include <QFile>
#include <sys/stat.h>

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Sets a umask for the test's length.
class Umask {
public:
    explicit Umask(mode_t m) : previous_(::umask(m)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(PlantFileModeTest, APlantAndItsJournalFilesAreCreatedForTheOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Umask open(0);  // the most generous umask: only the code's own mode counts
    const QString plant = dir.filePath(QStringLiteral("plant.db"));
    createDatabase(plant, {kRolePassword, {{QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {1}}}, HashCost::Minimal});
    EXPECT_EQ(modeOf(plant), 0600);
    auto c = openSuiteConnection({plant, QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {}});
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"));
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_EQ(modeOf(plant + QLatin1String(suffix)), 0600) << suffix;

    // The shell's --create makes its file through the same driver option.
    const QString bare = dir.filePath(QStringLiteral("bare.db"));
    sql::SqliteOptions options;
    options.createMissing = true;
    data::Connection shell(sql::sqliteDriverFactory(options));
    shell.params().set(QStringLiteral("Database"), bare);
    shell.open();
    EXPECT_EQ(modeOf(bare), 0600);
}

TEST(PlantFileModeTest, AnExistingFileKeepsItsMode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared.db"));
    {
        sql::SqliteOptions options;
        options.createMissing = true;
        data::Connection c(sql::sqliteDriverFactory(options));
        c.params().set(QStringLiteral("Database"), path);
        c.open();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    sql::SqliteOptions options;
    options.createMissing = true;
    data::Connection c(sql::sqliteDriverFactory(options));
    c.params().set(QStringLiteral("Database"), path);
    c.open();
    EXPECT_EQ(modeOf(path), 0640);
}

}  // namespace
