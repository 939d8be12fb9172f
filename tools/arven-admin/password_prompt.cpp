#include "tools/arven-admin/password_prompt.h"

#include "platform/data/errors.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace arven::tools {

namespace {

// One line of standard input without its line end; false at the end of input.
bool readLine(std::string& line)
{
    line.clear();
    int ch;
    while ((ch = std::fgetc(stdin)) != EOF && ch != '\n') line.push_back(static_cast<char>(ch));
    if (ch == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Echo off for as long as it lives, and back on however the read ends.
class EchoOff {
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

QString typed(const QString& prompt)
{
    std::string line;
    bool ok;
    {
        // Echo goes off before the prompt shows: nothing typed after it is seen.
        EchoOff quiet;
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        ok = readLine(line);
    }
    if (!ok) throw Exception(QStringLiteral("No password given"));
    const QString password = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return password;
}

}  // namespace

QString StandardInputPasswords::read(const QString& prompt, bool confirm)
{
    if (!isatty(STDIN_FILENO)) {
        std::string line;
        if (!readLine(line)) throw Exception(QStringLiteral("No password on standard input"));
        const QString password = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        std::fill(line.begin(), line.end(), '\0');
        return password;
    }
    const QString first = typed(prompt);
    if (confirm && typed(QStringLiteral("Again: ")) != first) throw Exception(QStringLiteral("The two passwords differ"));
    return first;
}

}  // namespace arven::tools
