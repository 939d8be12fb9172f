#pragma once
// The session settings ALTER SESSION SET may change: the language settings
// a station or a routine asks for, nothing else. Who the session is (its
// user, its company, its role) is not a setting a client may give itself.
#include <QString>

namespace arven::sql {

// The refusal of ALTER SESSION SET naming anything else.
inline constexpr const char* kInvalidSessionOption = "ORA-02248: invalid option for ALTER SESSION";

// True for NLS_DATE_FORMAT, NLS_NUMERIC_CHARACTERS, NLS_DATE_LANGUAGE,
// NLS_LANGUAGE, NLS_TERRITORY, NLS_SORT and NLS_COMP (`upperName` in upper case).
bool isSessionLanguageSetting(const QString& upperName);

}  // namespace arven::sql
