#pragma once
#include <QByteArray>

// Collects a request header up to its blank line. Any local program can connect, so the
// header may not grow without bound: past kMaxHeaderSize bytes without a blank line the
// request is refused.
class HeaderBuffer
{
public:
    static constexpr qsizetype kMaxHeaderSize = 64 * 1024;
    enum class Status { incomplete, complete, tooLarge };

    Status append(const QByteArray &bytes);
    // Valid once complete: the header including its blank line, and what followed it.
    QByteArray header() const { return m_bytes.left(m_headerEnd); }
    QByteArray rest() const { return m_bytes.mid(m_headerEnd); }

private:
    QByteArray m_bytes;
    qsizetype m_headerEnd = -1;
};

// Turns a proxy request header into one for the origin: origin-form target and
// "Connection: close", so the origin ends the connection after one response.
QByteArray rewriteHttpHeader(const QByteArray &header);
