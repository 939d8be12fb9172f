#pragma once
// Exceptions of the whole product. A database error carries the server's
// message unchanged; EAbort is the silent abort of a refused action.
#include <QString>
#include <stdexcept>

namespace arven {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Raised by a handler that refused an action after telling the operator why;
// whoever catches it shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A value that cannot be converted to the type asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace arven
