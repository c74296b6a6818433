#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class ProtocolHandler;
class QTcpSocket;

// One accepted client connection: picks the protocol from the first chunk, opens the upstream
// and relays both ways with back-pressure (a side is read only while the other side's write
// backlog is small, so memory stays bounded whatever the transfer size). Deletes itself when
// the connection ends; it does not depend on the server that accepted it.
class ProxyHandler : public QObject
{
    Q_OBJECT
public:
    ProxyHandler(QTcpSocket *client, const QHostAddress &socksAddress, quint16 socksPort);
    ~ProxyHandler() override;

    void dispose();
    // Connections alive in this process; for diagnostics and leak checks.
    static int liveCount();

private:
    enum class Status { init, pending, running };

    void onClientData();
    void onClientDone();
    void addHandler(ProtocolHandler *handler, const QByteArray &firstChunk);
    void onPrepared(const QByteArray &firstChunk);
    void pumpClientToRemote();
    void pumpRemoteToClient();
    bool feed(const QByteArray &bytes);
    void destroy();

    QHostAddress m_socksAddress;
    quint16 m_socksPort;
    QTcpSocket *m_client;
    ProtocolHandler *m_handler = nullptr;
    Status m_status = Status::init;
    bool m_clientClosed = false;
    bool m_handlerClosed = false;
    bool m_upstreamClosing = false;
    bool m_clientClosing = false;
    bool m_destroyed = false;
};
