#pragma once
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The stand-in back end started from its command line on free loopback ports: one plain HTTP
// port (for the control endpoints), one TLS + HTTP/2 port and the DNS-over-HTTPS port (whose
// certificate the test CA signed, whatever tlsCert says).
class BackendProcess
{
public:
    // tlsCert: "self" (pinned, self-signed for secure.kivo.test) or "ca" (signed by the test CA).
    explicit BackendProcess(QString tlsCert = QStringLiteral("self"));
    ~BackendProcess();

    // Starts it and waits for its ready file.
    bool start();
    int httpPort() const { return m_httpPort; }
    int tlsPort() const { return m_tlsPort; }
    int dohPort() const { return m_dohPort; }
    // The one ss-server behind every node's port.
    int ssPort() const { return m_ssPort; }

    // Calls a control endpoint over plain HTTP and returns its "result".
    QJsonValue control(const QString &name, const QJsonValue &body = {}, const QByteArray &method = "POST");
    // The requests the server saw whose path starts with prefix.
    int requestCount(const QString &pathPrefix);

    // Makes the test CA trusted by every TLS socket of this process.
    static void trustTestCa();
    static QString pinnedFingerprint();

private:
    QString m_tlsCert;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_httpPort = 0;
    int m_tlsPort = 0;
    int m_dohPort = 0;
    int m_ssPort = 0;
};
