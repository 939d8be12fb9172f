// On the file, a login that does not exist takes as long to refuse as a
// wrong password: the time of an answer does not tell which logins exist.
#include "server_fixture.h"

#include <QElapsedTimer>
#include <algorithm>

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

// The quickest of a few refusals, in milliseconds (the quickest is the least
// disturbed by whatever else the machine runs).
double quickestRefusal(const QString& plant, const QString& user, const QString& password)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        try {
            openSuiteConnection({plant, user, password, {}});
            ADD_FAILURE() << "login accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(kLogonDenied));
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

TEST(LoginTimingTest, AnUnknownLoginCostsWhatAWrongPasswordCosts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plant = dir.filePath(QStringLiteral("plant.db"));
    // The shipped cost: a verification long enough to measure.
    createDatabase(plant, {kRolePassword, {{QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {1}}}, HashCost::Interactive});
    const double wrongPassword = quickestRefusal(plant, QStringLiteral("SUPERVISOR"), QStringLiteral("not-the-one"));
    const double unknownLogin = quickestRefusal(plant, QStringLiteral("NINGUEM"), QStringLiteral("not-the-one"));
    // Loosely the same: a refusal without the verification is two orders of magnitude quicker.
    EXPECT_GT(unknownLogin, wrongPassword / 3) << "unknown " << unknownLogin << " ms, wrong password " << wrongPassword << " ms";
    EXPECT_LT(unknownLogin, wrongPassword * 3) << "unknown " << unknownLogin << " ms, wrong password " << wrongPassword << " ms";
}

}  // namespace
