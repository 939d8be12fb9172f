// The sinks of label composition: a printer port, or a buffer of the bytes
// the port would have received.
#include "labels/label_sink.h"

#include "labels/port_output.h"
#include "platform/data/errors.h"
#include "platform/os/codepage.h"

namespace arven::labels {

namespace {

// The operating system's input/output error of a field-based port.
Exception ioError(PortStage stage, const QString& porta, const QString& detail)
{
    // Both Open and Associate failures are reported as "ao abrir a porta"; only Write and Close
    // get wording of their own.
    const char* what = stage == PortStage::Write ? "ao gravar na porta" : stage == PortStage::Close ? "ao fechar a porta"
                                                                                                   : "ao abrir a porta";
    return Exception(QStringLiteral("Erro de E/S %1 %2: %3").arg(QLatin1String(what), porta, detail));
}

}  // namespace

// CR LF is added before conversion, so the line "A" reaches the port as the three bytes 'A', CR,
// LF.
QByteArray fieldLineBytes(const QString& line) { return os::toWindows1252(line + QStringLiteral("\r\n")); }

PortSink::PortSink(QString porta) : porta_(std::move(porta)) {}

PortSink::~PortSink() = default;  // a channel still held is released by its own destructor

void PortSink::label(const QString& text) { EnviarImpressora(text, porta_); }

void PortSink::beginLines()
{
    // A channel left by an earlier beginLines that had no endLines is released here by its
    // destructor before a new one is taken.
    channel_.reset();
    try {
        channel_ = porta_ == QLatin1String("TSPRN") ? portService().defaultPrinter()
                                                    : portService().device(portDevicePath(porta_));
        // A service that returns null is reported the same way as one that refuses the
        // association.
        if (!channel_) throw PortError(PortStage::Associate, QStringLiteral("no port"));
        channel_->open();
    } catch (const PortError& e) {
        // Dropped on failure so that a later line() reports "port not open" instead of writing to
        // a channel that never opened.
        channel_.reset();
        throw ioError(e.stage(), porta_, e.detail());
    }
}

void PortSink::line(const QString& text)
{
    if (!channel_) throw ioError(PortStage::Write, porta_, QStringLiteral("port not open"));
    try {
        channel_->write(fieldLineBytes(text));
    } catch (const PortError& e) {
        throw ioError(e.stage(), porta_, e.detail());
    }
}

void PortSink::endLines(bool completed)
{
    // Moved out first, so channel_ is empty whether close succeeds or throws, and a second
    // endLines returns at once.
    std::unique_ptr<PortChannel> channel = std::move(channel_);
    if (!channel) return;
    try {
        channel->close();
    } catch (const PortError& e) {
        // If composition already failed, a close error is swallowed so that the earlier error is
        // the one that propagates.
        if (completed) throw ioError(e.stage(), porta_, e.detail());
    }
}

void BufferSink::label(const QString& text)
{
    const QByteArray bytes = portBytes(text, porta_);
    // portBytes gives empty bytes for blank text, so a blank label adds no job.
    if (!bytes.isEmpty()) jobs_.push_back(bytes);
}

void BufferSink::beginLines()
{
    // The job is pushed before any line arrives, so a field-based output with no lines still
    // counts as one empty job.
    jobs_.emplace_back();
    inLines_ = true;
}

void BufferSink::line(const QString& text)
{
    // Lines outside a beginLines/endLines pair are dropped.
    if (inLines_) jobs_.back() += fieldLineBytes(text);
}

void BufferSink::endLines(bool) { inLines_ = false; }

QByteArray BufferSink::bytes() const
{
    QByteArray out;
    for (const QByteArray& j : jobs_) out += j;
    return out;
}

}  // namespace arven::labels
