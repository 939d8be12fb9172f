/*
 * Turns one arven-admin command line into a change or a listing of a plant's logins. `parse`
 * builds a `Command` from the arguments and throws `UsageError` for any malformed line. `run` then
 * asks for the owner's password when `--user` is given, opens the plant, and carries out the one
 * action. `runAdmin` joins the two: a `UsageError` becomes exit status 2 with the usage text, and
 * an `Exception` from `run` becomes status 1. Passwords come only from the `PasswordSource`, in a
 * fixed order: the owner's first, then the login's.
 */
#include "tools/arven-admin/admin_tool.h"

#include "platform/data/errors.h"
#include "platform/server/login_admin.h"

#include <optional>

namespace arven::tools {

namespace {

// What `parse` gathers. `companiesGiven` records that `--company` was present, so `add` can insist
// on it whatever the list holds; the four restriction flags only ever reach `add`.
struct Command {
    server::AdminAddress address;
    QString action;  // add, password, companies, drop, list
    QString name;
    std::vector<int> companies;
    bool companiesGiven = false;
    bool readOnly = false, noInsert = false, noUpdate = false, noDelete = false;
};

// Has no base class, so `runAdmin`'s `catch (const Exception&)` around `run` never takes it; it is
// caught only around `parse`, where it means exit status 2.
class UsageError {
public:
    explicit UsageError(QString why) : why(std::move(why)) {}
    QString why;
};

// Splits on commas and trims each part, so "1, 2" gives {1, 2}. An empty part (as in "1,,2" or an
// empty text), a non-number, zero or a negative value refuses the whole text. Duplicates and order
// are kept as given.
std::vector<int> companyList(const QString& text)
{
    std::vector<int> companies;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int company = part.trimmed().toInt(&ok);
        if (!ok || company <= 0) throw UsageError(QStringLiteral("not a list of company codes: %1").arg(text));
        companies.push_back(company);
    }
    return companies;
}

// Options may appear anywhere among the words. `value` takes the argument after the option and
// advances `i` past it, so "--user" as the last argument is refused. What remains must read
// DATABASE login ACTION followed by that action's words.
Command parse(const QStringList& args)
{
    Command c;
    QStringList words;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() {
            if (i + 1 >= args.size()) throw UsageError(a + QStringLiteral(" needs a value"));
            return args[++i];
        };
        // Both "--password X" and "--password=X" are refused before anything else is done.
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password="))) {
            throw UsageError(QStringLiteral("a password is never taken from the command line; "
                                            "type it when asked, or give it as a line on standard input"));
        } else if (a == QLatin1String("--user")) {
            c.address.user = value();
        } else if (a == QLatin1String("--company")) {
            c.companies = companyList(value());
            c.companiesGiven = true;
        } else if (a == QLatin1String("--read-only")) {
            c.readOnly = true;
        } else if (a == QLatin1String("--no-insert")) {
            c.noInsert = true;
        } else if (a == QLatin1String("--no-update")) {
            c.noUpdate = true;
        } else if (a == QLatin1String("--no-delete")) {
            c.noDelete = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError(QStringLiteral("unknown option %1").arg(a));
        } else {
            words << a;
        }
    }
    if (words.size() < 3 || words[1] != QLatin1String("login")) throw UsageError(QStringLiteral("expected DATABASE login ACTION"));
    c.address.database = words[0];
    c.action = words[2];
    const QStringList rest = words.mid(3);
    // Company and restriction options belong to `add` alone; every other action refuses them. For
    // `companies` the list is the positional word after NAME, not `--company`.
    const bool options = c.companiesGiven || c.readOnly || c.noInsert || c.noUpdate || c.noDelete;
    if (c.action == QLatin1String("list")) {
        if (!rest.isEmpty() || options) throw UsageError(QStringLiteral("login list takes nothing more"));
    } else if (c.action == QLatin1String("add")) {
        if (rest.size() != 1) throw UsageError(QStringLiteral("login add takes one NAME (the password is asked for)"));
        if (!c.companiesGiven) throw UsageError(QStringLiteral("login add needs --company"));
    } else if (c.action == QLatin1String("companies")) {
        if (rest.size() != 2 || options) throw UsageError(QStringLiteral("login companies takes NAME and a list of companies"));
        c.companies = companyList(rest[1]);
    } else if (c.action == QLatin1String("password") || c.action == QLatin1String("drop")) {
        if (rest.size() != 1 || options)
            throw UsageError(QStringLiteral("login %1 takes one NAME%2").arg(c.action, c.action == QLatin1String("password") ? QStringLiteral(" (the password is asked for)") : QString()));
    } else {
        throw UsageError(QStringLiteral("unknown action %1").arg(c.action));
    }
    // "  clerk" becomes "CLERK". For `list`, `rest` is empty and `name` stays empty.
    if (!rest.isEmpty()) c.name = rest[0].trimmed().toUpper();
    return c;
}

// Prints the column for `list`: noInsert with noDelete gives "NO_INSERT,NO_DELETE", and no
// restriction at all gives "-".
QString restrictions(const server::LoginInfo& l)
{
    QStringList r;
    if (l.noInsert) r << QStringLiteral("NO_INSERT");
    if (l.noUpdate) r << QStringLiteral("NO_UPDATE");
    if (l.noDelete) r << QStringLiteral("NO_DELETE");
    return r.isEmpty() ? QStringLiteral("-") : r.join(QLatin1Char(','));
}

void run(Command& c, PasswordSource& passwords, QTextStream& out)
{
    // The owner's password first: its line comes before the new login's on standard input.
    if (!c.address.user.isEmpty())
        c.address.password = passwords.read(QStringLiteral("Password of %1 on the server: ").arg(c.address.user), false);
    // Opened only after the owner's password is read, and before any login password is asked for.
    const auto plant = server::openPlantForAdmin(c.address);
    if (c.action == QLatin1String("list")) {
        out << "LOGIN\tCOMPANIES\tRESTRICTIONS\tREAD_ONLY\tEMPLOYEE\n";
        for (const server::LoginInfo& l : server::listLogins(*plant)) {
            QStringList companies;
            for (int company : l.companies) companies << QString::number(company);
            out << l.username << '\t' << (companies.isEmpty() ? QStringLiteral("-") : companies.join(QLatin1Char(','))) << '\t'
                << restrictions(l) << '\t' << (l.readOnly() ? "yes" : "no") << '\t' << (l.employee ? "yes" : "no") << '\n';
        }
    } else if (c.action == QLatin1String("add")) {
        server::LoginAccount a;
        a.username = c.name;
        a.companies = c.companies;
        // `--read-only` switches on all three restrictions, whatever the separate flags say.
        a.noInsert = c.noInsert || c.readOnly;
        a.noUpdate = c.noUpdate || c.readOnly;
        a.noDelete = c.noDelete || c.readOnly;
        // Refused before the password is asked for, when it is refused anyway.
        server::checkNewLoginName(a.username);
        // A server's role serves every plant there: one that exists keeps its password.
        const bool known = server::serverHasLoginRole(*plant, a.username);
        // A password is read, with confirmation at a terminal, only for a role the server does not
        // have yet.
        if (!known) a.password = passwords.read(QStringLiteral("Password for %1: ").arg(a.username), true);
        server::createLogin(*plant, a);
        out << "Login " << a.username << " added" << (known ? " (its role on the server already existed and keeps its password)" : "") << ".\n";
    } else if (c.action == QLatin1String("password")) {
        // Nothing on the plant changes until the password has been read and, at a terminal,
        // confirmed.
        const QString password = passwords.read(QStringLiteral("New password for %1: ").arg(c.name), true);
        server::changeLoginPassword(*plant, c.name, password);
        out << "Password of " << c.name << " changed.\n";
    } else if (c.action == QLatin1String("companies")) {
        server::changeLoginCompanies(*plant, c.name, c.companies);
        out << "Companies of " << c.name << " changed.\n";
    } else if (c.action == QLatin1String("drop")) {
        server::dropLogin(*plant, c.name);
        out << "Login " << c.name << " dropped.\n";
    }
    plant->close();
}

}  // namespace

// Printed after every usage error, below the reason.
QString adminUsage()
{
    return QStringLiteral(
        "usage: arven-admin DATABASE [--user U] login add NAME --company 1,2 [--read-only] [--no-insert] [--no-update] [--no-delete]\n"
        "       arven-admin DATABASE [--user U] login password NAME\n"
        "       arven-admin DATABASE [--user U] login companies NAME 1,2\n"
        "       arven-admin DATABASE [--user U] login drop NAME\n"
        "       arven-admin DATABASE [--user U] login list\n"
        "DATABASE is a plant file or a PostgreSQL address with the owner's rights (its own user, a password\n"
        "from ~/.pgpass or PGPASSWORD, or --user U and the password asked for). Passwords are typed when\n"
        "asked (twice, not shown) or, when standard input is not a terminal, read from it one line each:\n"
        "the owner's first when --user is given, then the login's. At least 8 characters.\n");
}

// `command` is built outside the `try` so that `run` gets what `parse` returned. `out` is flushed
// before the error goes to `err`, so list rows already written appear ahead of the reason.
int runAdmin(const QStringList& args, PasswordSource& passwords, QTextStream& out, QTextStream& err)
{
    Command command;
    try {
        command = parse(args);
    } catch (const UsageError& e) {
        err << "arven-admin: " << e.why << '\n' << adminUsage();
        err.flush();
        return 2;
    }
    try {
        run(command, passwords, out);
        out.flush();
        return 0;
    } catch (const Exception& e) {
        out.flush();
        err << "arven-admin: " << e.message() << '\n';
        err.flush();
        return 1;
    }
}

}  // namespace arven::tools
