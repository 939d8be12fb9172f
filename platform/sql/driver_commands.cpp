// The commands a driver runs itself, the same on both engines: those the
// suite's extensions handle, then ALTER SESSION SET NLS_x = 'value' ...
// (the session's language settings, session_options.h); anything else is an
// invalid statement. A setting outside the language ones refuses the whole
// statement before any of it is applied: the session's user, company and
// role are kept by the routines that establish them, never by a client.
#include "platform/sql/driver_parts.h"

#include "platform/sql/session_options.h"
#include "platform/sql/tokenizer.h"

namespace arven::sql {

bool isSessionLanguageSetting(const QString& upperName)
{
    static const char* const kSettings[] = {"NLS_DATE_FORMAT", "NLS_NUMERIC_CHARACTERS", "NLS_DATE_LANGUAGE",
                                            "NLS_LANGUAGE",    "NLS_TERRITORY",          "NLS_SORT",
                                            "NLS_COMP"};
    for (const char* s : kSettings)
        if (upperName == QLatin1String(s)) return true;
    return false;
}

void runCommand(Session& session, const Extensions* extensions, const QString& text)
{
    if (extensions) {
        for (const CommandHandler& h : extensions->commandHandlers())
            if (h(session, text)) return;
    }
    const std::vector<Token> toks = tokenize(text);
    if (toks.size() > 3 && toks[0].isWord("ALTER") && toks[1].isWord("SESSION") && toks[2].isWord("SET")) {
        size_t i = 3;
        std::vector<std::pair<QString, QString>> settings;
        while (i + 2 < toks.size() && toks[i].kind == TokKind::Word && toks[i + 1].isOp("=")
               && (toks[i + 2].kind == TokKind::String || toks[i + 2].kind == TokKind::Word
                   || toks[i + 2].kind == TokKind::Number)) {
            settings.emplace_back(toks[i].upper, toks[i + 2].text);
            i += 3;
        }
        if (!settings.empty() && toks[i].kind == TokKind::End) {
            for (const auto& setting : settings)
                if (!isSessionLanguageSetting(setting.first)) throw EDatabaseError(QString::fromLatin1(kInvalidSessionOption));
            for (const auto& [name, value] : settings) session.setVariable(name, value);
            return;
        }
    }
    // Name the statement by its first words only (a secret may follow).
    QStringList words;
    for (size_t i = 0; i < toks.size() && i < 2 && toks[i].kind == TokKind::Word; ++i) words << toks[i].upper;
    throw EDatabaseError(QStringLiteral("ORA-00900: invalid SQL statement (%1)").arg(words.join(QLatin1Char(' '))));
}

}  // namespace arven::sql
