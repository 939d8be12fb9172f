// EnviarImpressora of the old unit U_PortaImpressao7: the port names, the
// replaceable port service and the four stages of writing one label.
#include "labels/port_output.h"

#include "platform/os/settings.h"

#include "platform/data/errors.h"
#include "platform/os/codepage.h"

#include <QStringList>

namespace arven::labels {

namespace {

PortService realService;
// portService() reads this pointer; setPortService redirects it, and restoring it always falls
// back to realService.
PortService* current = &realService;

// Blank for the old platform's Trim: every character up to the space.
bool isBlankText(const QString& text)
{
    // Any code above 0x20 counts as text; " \t\r\n" is blank, but a no-break space (0xA0) is not.
    for (QChar c : text)
        if (c.unicode() > 0x20) return false;
    return true;
}

QString defaultDevice(const QString& upper)
{
    // PRN goes to the same device as LPT1.
    if (upper == QLatin1String("PRN")) return QStringLiteral("/dev/usb/lp0");
    // Only reached for names in the list below, so the digit is 1 to 4: LPT2 gives /dev/usb/lp1,
    // COM1 gives /dev/ttyS0.
    const int n = upper.mid(3).toInt();
    if (upper.startsWith(QLatin1String("LPT"))) return QStringLiteral("/dev/usb/lp%1").arg(n - 1);
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool isDeviceName(const QString& upper)
{
    static const QStringList names = {
        QStringLiteral("PRN"),  QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
        QStringLiteral("LPT4"), QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
        QStringLiteral("COM4"),
    };
    // The comparison is exact, so callers must upper-case first, as portDevicePath does.
    return names.contains(upper);
}

}  // namespace

PortService& portService() { return *current; }

PortService* setPortService(PortService* service)
{
    // Null when the real service was in place, so passing the returned value back to
    // setPortService restores the real service.
    PortService* old = current == &realService ? nullptr : current;
    current = service ? service : &realService;
    return old;
}

QString portDevicePath(const QString& port)
{
    const QString upper = port.toUpper();
    // Other names come back unchanged, in their original case.
    if (!isDeviceName(upper)) return port;
    // A setting that is present but empty falls back to the built-in default device.
    if (const auto configured = os::readSetting(QStringLiteral("port.") + upper); configured && !configured->isEmpty())
        return *configured;
    return defaultDevice(upper);
}

QString portStageMessage(PortStage stage, const QString& port)
{
    switch (stage) {
    case PortStage::Associate:
        return QStringLiteral("Problemas ao abrir conexão com a porta ") + port + QStringLiteral(" da impressora !");
    case PortStage::Open:
        return QStringLiteral("Problemas ao abrir a porta ") + port + QStringLiteral(" da impressora !");
    case PortStage::Write:
        return QStringLiteral("Problemas ao enviar dados para a impressora !");
    case PortStage::Close:
        return QStringLiteral("Problemas ao fechar a conexão com a impressora !");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

QByteArray portBytes(const QString& Texto, const QString& Porta)
{
    if (isBlankText(Texto)) return {};
    const QString line = Texto + QStringLiteral("\r\n");
    // "TSPRN" is matched in exact case; "tsprn" is treated as a device path and gets UTF-8.
    return Porta == QLatin1String("TSPRN") ? os::toWindows1252(line) : line.toUtf8();
}

void EnviarImpressora(const QString& Texto, const QString& Porta)
{
    // A blank text returns before any port is associated or opened.
    if (isBlankText(Texto)) return;
    const bool defaultPrinter = Porta == QLatin1String("TSPRN");
    const QByteArray bytes = portBytes(Texto, Porta);
    // The stage in progress is tracked so that any other std::exception (one thrown during write,
    // say) still gets that stage's message.
    PortStage stage = PortStage::Associate;
    try {
        std::unique_ptr<PortChannel> channel =
            defaultPrinter ? portService().defaultPrinter() : portService().device(portDevicePath(Porta));
        if (!channel) throw PortError(PortStage::Associate, QStringLiteral("no port"));
        stage = PortStage::Open;
        channel->open();
        stage = PortStage::Write;
        channel->write(bytes);
        stage = PortStage::Close;
        channel->close();
    } catch (const PortError& e) {
        // A PortError's own stage decides the message; its detail text is not passed on.
        throw Exception(portStageMessage(e.stage(), Porta));
    } catch (const std::exception&) {
        throw Exception(portStageMessage(stage, Porta));
    }
}

}  // namespace arven::labels
