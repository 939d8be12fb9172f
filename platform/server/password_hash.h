#pragma once
// Salted password hashes (libsodium's Argon2id string form). The clear
// password never leaves these functions.
#include "platform/server/schema.h"

#include <QString>

namespace arven::server {

QString hashPassword(const QString& password, HashCost cost = HashCost::Interactive);
// False for a wrong password and for a malformed hash.
bool verifyPassword(const QString& hash, const QString& password);

}  // namespace arven::server
