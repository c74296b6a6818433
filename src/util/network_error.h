#pragma once
#include <QString>
#include <exception>

// A request that got no HTTP answer: timeouts, refused or reset connections, TLS failures,
// cancellation. An HTTP answer of any status is never a NetworkError.
class NetworkError : public std::exception
{
public:
    enum class Kind { ConnectTimeout, SendTimeout, ReceiveTimeout, Refused, Tls, Cancelled, Other };

    NetworkError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};
