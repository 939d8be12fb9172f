#pragma once
// The port output of label printing (old unit U_PortaImpressao7, routine
// EnviarImpressora): one label text written as a byte stream to a printer
// port. Ports are reached through a replaceable service, so tests and
// scripts can capture the bytes or pose as a failing printer.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace arven::labels {

// Where a port failed; each stage has its own message for the operator.
enum class PortStage { Associate, Open, Write, Close };

class PortError : public std::runtime_error {
public:
    PortError(PortStage stage, const QString& detail)
        : std::runtime_error(detail.toStdString()), stage_(stage), detail_(detail) {}
    PortStage stage() const { return stage_; }
    const QString& detail() const { return detail_; }

private:
    PortStage stage_;
    QString detail_;
};

// One associated port. Each step raises PortError with its stage; the
// destructor releases whatever is still held (an open device, a print job),
// so a failed write never leaves the port taken.
class PortChannel {
public:
    virtual ~PortChannel() = default;
    virtual void open() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual void close() = 0;
};

class PortService {
public:
    virtual ~PortService() = default;
    // The default print destination, taking the bytes as they are (a raw
    // job); PortError(Associate) when there is none.
    virtual std::unique_ptr<PortChannel> defaultPrinter();
    // A file or device path; PortError(Associate) when it cannot be one.
    virtual std::unique_ptr<PortChannel> device(const QString& path);
};

// The service in use; the real one unless a test or a script installed another.
PortService& portService();
// Installs `service` (not owned) and returns the previous one; null restores the real one.
PortService* setPortService(PortService* service);

// The device path a port name stands for: "PRN", "LPT1".."LPT4" and
// "COM1".."COM4" (in any case, as the workstation's device names were) map
// through the settings lines "port.<NAME>=", else to the usual Linux devices;
// any other text is a path of its own, kept as written.
QString portDevicePath(const QString& port);

// The operator's message for a failure at `stage` of `port`.
QString portStageMessage(PortStage stage, const QString& port);

// The bytes EnviarImpressora writes for `Texto` on `Porta` (empty for a
// blank text): what the label preview draws.
QByteArray portBytes(const QString& Texto, const QString& Porta);

// Writes one label: nothing when the text is only blanks and control
// characters; "TSPRN" (exact case) goes to the default printer in
// Windows-1252, any other port gets UTF-8; every label ends with CR LF.
// Raises Exception with the message of the first stage that failed.
void EnviarImpressora(const QString& Texto, const QString& Porta);

}  // namespace arven::labels
