// The real ports: files and devices written through the operating system,
// and the default print destination reached through the CUPS client library
// as a raw job (label printers take the bytes as they are).
#include "labels/port_output.h"

#include <QFile>
#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace arven::labels {

namespace {

// The old ports refused names longer than this at association.
constexpr int kMaxPortName = 259;

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

class DeviceChannel final : public PortChannel {
public:
    explicit DeviceChannel(QByteArray path) : path_(std::move(path)) {}
    ~DeviceChannel() override
    {
        if (fd_ >= 0) ::close(fd_);
    }

    void open() override
    {
        // Non-blocking only while opening, so a serial line without carrier
        // does not hang the window; writes then block as the device needs.
        // A file port made here holds labels with the plant's data: it is
        // the user's alone from its creation; an existing file or device
        // keeps its mode.
        fd_ = ::open(path_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd_ < 0) throw PortError(PortStage::Open, systemError(errno));
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }

    void write(const QByteArray& bytes) override
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw PortError(PortStage::Write, systemError(n < 0 ? errno : EIO));
            p += n;
            left -= n;
        }
    }

    void close() override
    {
        const int fd = fd_;
        fd_ = -1;  // released whatever close reports
        if (::close(fd) != 0) throw PortError(PortStage::Close, systemError(errno));
    }

private:
    QByteArray path_;
    int fd_ = -1;
};

class CupsChannel final : public PortChannel {
public:
    explicit CupsChannel(QByteArray destination) : destination_(std::move(destination)) {}
    ~CupsChannel() override
    {
        // A job left open by a failure is cancelled, never left pending.
        if (job_ > 0) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.constData());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, destination_.constData(), job_, 0);
        }
    }

    void open() override
    {
        job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, destination_.constData(), "Etiqueta", 0, nullptr);
        if (job_ <= 0) throw PortError(PortStage::Open, QString::fromUtf8(cupsLastErrorString()));
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination_.constData(), job_, "Etiqueta", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE)
            throw PortError(PortStage::Open, QString::fromUtf8(cupsLastErrorString()));
    }

    void write(const QByteArray& bytes) override
    {
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) !=
            HTTP_STATUS_CONTINUE)
            throw PortError(PortStage::Write, QString::fromUtf8(cupsLastErrorString()));
    }

    void close() override
    {
        const int job = job_;
        job_ = 0;
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.constData()) != IPP_STATUS_OK) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, destination_.constData(), job, 0);
            throw PortError(PortStage::Close, QString::fromUtf8(cupsLastErrorString()));
        }
    }

private:
    QByteArray destination_;
    int job_ = 0;
};

}  // namespace

std::unique_ptr<PortChannel> PortService::defaultPrinter()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) throw PortError(PortStage::Associate, QStringLiteral("no default printer"));
    QByteArray name(dest->name);
    cupsFreeDests(1, dest);
    return std::make_unique<CupsChannel>(std::move(name));
}

std::unique_ptr<PortChannel> PortService::device(const QString& path)
{
    if (path.isEmpty() || path.size() > kMaxPortName || path.contains(QChar(0)))
        throw PortError(PortStage::Associate, QStringLiteral("invalid port name"));
    return std::make_unique<DeviceChannel>(QFile::encodeName(path));
}

}  // namespace arven::labels
