#pragma once
#include <QString>
#include <exception>
#include <optional>

// A remote call answered by the back end with an error: the server's own code, or the
// negated HTTP status. Code -401 means the session has expired.
class JrpcError : public std::exception
{
public:
    static constexpr qint64 kSessionExpired = -401;

    explicit JrpcError(qint64 code, std::optional<QString> message = std::nullopt)
        : m_code(code), m_message(std::move(message)), m_what(textOf(code, m_message).toUtf8())
    {
    }

    qint64 code() const { return m_code; }
    const std::optional<QString> &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    // "JrpcError [code]", with ": message" when there is one.
    static QString textOf(qint64 code, const std::optional<QString> &message)
    {
        const QString head = QStringLiteral("JrpcError [%1]").arg(code);
        return message ? head + QStringLiteral(": ") + *message : head;
    }

    qint64 m_code;
    std::optional<QString> m_message;
    QByteArray m_what;
};
