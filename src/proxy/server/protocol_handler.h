#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QAbstractSocket;

// What handing client bytes to a handler produced: bytes to answer the client with, or the
// verdict that the connection must be dropped.
struct Disposal
{
    QByteArray reply;
    bool drop = false;
};

// One way of serving a client (SOCKS5 pass-through, CONNECT tunnel, plain HTTP): opens the
// upstream from the first chunk and turns client bytes into upstream bytes.
class ProtocolHandler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the upstream; emits prepared(), or requestRefused() for a request it cannot serve,
    // or prepareFailed() when the upstream could not be opened.
    void prepare(const QHostAddress &socksAddress, quint16 socksPort, const QByteArray &firstChunk);
    // Client bytes in order; the handler writes what is due to remote().
    virtual Disposal dispose(const QByteArray &bytes) = 0;
    // The client's request has arrived whole; what follows is relayed as it comes.
    virtual bool requestComplete() const { return true; }
    // Set once prepared().
    QAbstractSocket *remote() const { return m_remote; }
    // Half-close once everything written has left: the upstream can still answer.
    void close();
    void destroy();

signals:
    void prepared();
    void requestRefused();
    void prepareFailed(const QString &reason);

protected:
    // Starts opening the upstream and returns it, or returns null for a request it cannot serve.
    virtual QAbstractSocket *connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                             const QByteArray &firstChunk) = 0;
    void upstreamReady();
    void upstreamFailed(const QString &reason);

private:
    void shutdownWhenFlushed();

    QAbstractSocket *m_opening = nullptr;
    QAbstractSocket *m_remote = nullptr;
    bool m_closing = false;
};
