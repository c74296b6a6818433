#pragma once
#include "proxy/server/proxy_request.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class ProtocolHandler;
class QTcpSocket;
class UpstreamHealth;

// One accepted client connection: picks the protocol from the first chunk, opens the upstream
// and relays both ways with back-pressure (a side is read only while the other side's write
// backlog is small, so memory stays bounded whatever the transfer size). A client whose request
// has not arrived whole within headerTimeout is dropped; a relaying connection is never cut.
// A plain or CONNECT request that gets no answer through the node is answered "502 Bad
// Gateway" where the client can still hear it, and counted in health. Deletes itself when the
// connection ends; it does not depend on the server that accepted it.
class ProxyHandler : public QObject
{
    Q_OBJECT
public:
    ProxyHandler(QTcpSocket *client, const QHostAddress &socksAddress, quint16 socksPort,
                 std::chrono::milliseconds headerTimeout, UpstreamHealth *health);
    ~ProxyHandler() override;

    void dispose();
    // Connections alive in this process; for diagnostics and leak checks.
    static int liveCount();

private:
    // closing: the final answer is on its way to the client; nothing more is relayed.
    enum class Status { init, pending, running, closing };

    void onClientData();
    void onClientDone();
    void addHandler(ProtocolHandler *handler, const QByteArray &firstChunk);
    void onPrepared(const QByteArray &firstChunk);
    void onUpstreamEnded(bool clean);
    void pumpClientToRemote();
    void pumpRemoteToClient();
    bool feed(const QByteArray &bytes);
    // The upstream took request bytes and ended without a single byte of answer.
    bool upstreamSilent() const;
    void reportUpstreamFailure();
    // Sends the 502 answer and closes the client once it has left; false when this client
    // cannot hear one (SOCKS5, already answered, gone).
    bool answerBadGateway();
    void destroy();

    QHostAddress m_socksAddress;
    quint16 m_socksPort;
    QTcpSocket *m_client;
    QPointer<UpstreamHealth> m_health;
    QTimer m_headerDeadline;
    ProtocolHandler *m_handler = nullptr;
    RequestKind m_kind = RequestKind::unknown;
    bool m_headRequest = false;
    Status m_status = Status::init;
    qint64 m_forwarded = 0; // bytes the upstream took since it opened
    bool m_upstreamAnswered = false;
    bool m_clientAnswered = false; // the client got bytes from us
    bool m_clientClosed = false;
    bool m_handlerClosed = false;
    bool m_upstreamClosing = false;
    bool m_clientClosing = false;
    bool m_destroyed = false;
};
