/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string form, starting the library
 * before either call. hashPassword takes its limits from HashCost. verifyPassword copies the
 * stored hash into a zero-filled buffer so that it is NUL-terminated. Both wipe the UTF-8 copy of
 * the clear password once libsodium is done with it.
 */
#include "platform/server/password_hash.h"

#include "platform/data/errors.h"

#include <sodium.h>

#include <cstring>

namespace arven::server {

namespace {

void ensureSodium()
{
    // The static keeps sodium_init's first result, so a failed start is reported again on every
    // later call.
    static const int ok = sodium_init();
    if (ok < 0) throw Exception(QStringLiteral("The password library could not start"));
}

}  // namespace

QString hashPassword(const QString& password, HashCost cost)
{
    ensureSodium();
    QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const auto ops = cost == HashCost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    const auto mem = cost == HashCost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
    const int rc = crypto_pwhash_str(out, clear.constData(), static_cast<unsigned long long>(clear.size()), ops, mem);
    sodium_memzero(clear.data(), static_cast<size_t>(clear.size()));
    if (rc != 0) throw Exception(QStringLiteral("Out of memory while hashing a password"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    // The size must stay below crypto_pwhash_STRBYTES so that the trailing zero byte fits.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    memcpy(stored, h.constData(), static_cast<size_t>(h.size()));
    QByteArray clear = password.toUtf8();
    const int rc = crypto_pwhash_str_verify(stored, clear.constData(), static_cast<unsigned long long>(clear.size()));
    sodium_memzero(clear.data(), static_cast<size_t>(clear.size()));
    return rc == 0;
}

}  // namespace arven::server
