#pragma once
// The passwords of the logins the tests' plants use. On PostgreSQL a login
// is a role of the whole cluster, shared by every plant the tests make on
// it at once: a login name has one password in every fixture, or a plant
// made in parallel would change another's. Every recipe takes its
// passwords from here (plant_copies.cpp refuses one that differs).
#include <QString>

namespace arven::testing_backend {

struct TestLogin {
    const char* username;
    const char* password;
};

// The demo plant's logins (the shell tests read these lines).
inline constexpr TestLogin kTestLogins[] = {
    {"SUPERVISOR", "sup-pass-1"},
    {"OPERADOR", "op-pass-1"},
    {"CONSULTA", "read-only-9"},
    {"ESTAGIARIO", "est-pass-1"},
};

// Logins of the tests' own plants that the demo plant does not have.
inline constexpr TestLogin kOtherTestLogins[] = {
    {"OP1", "op1-pass-1"},
};

// The password the tests give `username`; empty for a name not listed.
inline QString testPassword(const QString& username)
{
    for (const TestLogin& l : kTestLogins)
        if (username.compare(QLatin1String(l.username), Qt::CaseInsensitive) == 0) return QString::fromLatin1(l.password);
    for (const TestLogin& l : kOtherTestLogins)
        if (username.compare(QLatin1String(l.username), Qt::CaseInsensitive) == 0) return QString::fromLatin1(l.password);
    return {};
}

}  // namespace arven::testing_backend
