#pragma once
#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP origin (plain, or TLS with a throw-away certificate). Serves
//   /hello        → "hello from origin"
//   /header       → the request header exactly as received
//   /bytes/<n>    → n bytes of patternBytes(), streamed as the client reads them
// and closes each connection after one response.
class OriginServer : public QObject
{
    Q_OBJECT
public:
    static QByteArray patternBytes(qint64 offset, qint64 size);
    static QByteArray patternSha256(qint64 size);

    // tls: certificate and key in PEM, or empty for plain HTTP.
    explicit OriginServer(const QSslConfiguration &tls = {}, QObject *parent = nullptr);
    quint16 port() const;
    // Writes a self-signed certificate for 127.0.0.1 with openssl; empty configuration on failure.
    static QSslConfiguration makeTlsConfiguration(const QString &directory);

private:
    void serve(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QByteArray &header);
    void streamPattern(QTcpSocket *socket, qint64 total);

    QTcpServer *m_server;
};
