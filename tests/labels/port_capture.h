#pragma once
// A port service for tests: every port is a channel that records its bytes
// and whether it was released, and can be told to fail at one stage.
#include "labels/port_output.h"

#include <QList>
#include <functional>
#include <optional>

namespace arven::labels_testing {

using labels::PortChannel;
using labels::PortError;
using labels::PortStage;

struct CapturedPort {
    QString target;  // "<default printer>" or the device path
    QByteArray bytes;
    bool opened = false;
    bool closed = false;
    bool released = false;
};

class CapturePorts final : public labels::PortService {
public:
    CapturePorts() { previous_ = labels::setPortService(this); }
    ~CapturePorts() override { labels::setPortService(previous_); }

    std::unique_ptr<PortChannel> defaultPrinter() override { return make(QStringLiteral("<default printer>")); }
    std::unique_ptr<PortChannel> device(const QString& path) override { return make(path); }

    std::optional<PortStage> failAt;
    // Runs as each label's bytes arrive (to look at the window meanwhile).
    std::function<void()> onWrite;
    QList<CapturedPort> ports;

private:
    class Channel final : public PortChannel {
    public:
        Channel(CapturePorts& owner, int index) : owner_(owner), index_(index) {}
        ~Channel() override { port().released = true; }
        void open() override
        {
            fail(PortStage::Open);
            port().opened = true;
        }
        void write(const QByteArray& bytes) override
        {
            fail(PortStage::Write);
            port().bytes += bytes;
            if (owner_.onWrite) owner_.onWrite();
        }
        void close() override
        {
            fail(PortStage::Close);
            port().closed = true;
        }

    private:
        CapturedPort& port() { return owner_.ports[index_]; }
        void fail(PortStage stage)
        {
            if (owner_.failAt == stage) throw PortError(stage, QStringLiteral("test failure"));
        }
        CapturePorts& owner_;
        int index_;
    };

    std::unique_ptr<PortChannel> make(const QString& target)
    {
        ports.append(CapturedPort{target, {}, false, false, false});
        if (failAt == PortStage::Associate) {
            ports.last().released = true;
            throw PortError(PortStage::Associate, QStringLiteral("test failure"));
        }
        return std::make_unique<Channel>(*this, static_cast<int>(ports.size() - 1));
    }

    labels::PortService* previous_ = nullptr;
};

}  // namespace arven::labels_testing
