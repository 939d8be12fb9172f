#pragma once
// Where composed labels go. The label composition (ZPL text layouts and
// field-based layouts) writes every label through a sink: the printing
// sends each one to a printer port, a preview keeps the bytes the port
// would have received. Composition never knows which.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace arven::labels {

class PortChannel;

class LabelSink {
public:
    virtual ~LabelSink() = default;
    // One finished label of a text layout, as EnviarImpressora takes it:
    // without its line end; blank text is passed on and is the sink's to skip.
    virtual void label(const QString& text) = 0;
    // The output of a field-based layout: opened once, then one line at a
    // time (already trimmed, without its line end), then ended once.
    virtual void beginLines() = 0;
    virtual void line(const QString& text) = 0;
    // `completed` false: composition failed; the output is released without
    // reporting a failure of its own, so the first error is the one shown.
    virtual void endLines(bool completed) = 0;
};

// The bytes a field-based layout's line reaches the port as: the
// single-byte code page, ending with CR LF.
QByteArray fieldLineBytes(const QString& line);

// Sends to a printer port: each text label with EnviarImpressora; the lines
// of a field-based layout over one opening of the port, in the single-byte
// code page. Port failures of the lines are input/output errors naming the
// port.
class PortSink final : public LabelSink {
public:
    explicit PortSink(QString porta);
    ~PortSink() override;
    void label(const QString& text) override;
    void beginLines() override;
    void line(const QString& text) override;
    void endLines(bool completed) override;

private:
    QString porta_;
    std::unique_ptr<PortChannel> channel_;
};

// Keeps what a port would have received, one job per text label sent and
// one per field-based output, without sending or marking anything.
class BufferSink final : public LabelSink {
public:
    // `porta` decides the encoding of text labels as EnviarImpressora does
    // ("TSPRN": the single-byte code page; anything else, empty too: UTF-8).
    explicit BufferSink(QString porta = {}) : porta_(std::move(porta)) {}
    void label(const QString& text) override;
    void beginLines() override;
    void line(const QString& text) override;
    void endLines(bool completed) override;

    const std::vector<QByteArray>& jobs() const { return jobs_; }
    // Every job's bytes, one after the other.
    QByteArray bytes() const;

private:
    QString porta_;
    std::vector<QByteArray> jobs_;
    bool inLines_ = false;
};

}  // namespace arven::labels
