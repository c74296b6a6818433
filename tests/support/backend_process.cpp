#include "backend_process.h"

#include "test_support.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QThread>
#include <QUrlQuery>
#include <csignal>
#include <sys/prctl.h>

BackendProcess::BackendProcess(QString tlsCert) : m_tlsCert(std::move(tlsCert)) {}

BackendProcess::~BackendProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool BackendProcess::start()
{
    const QString ready = m_dir.filePath(QStringLiteral("ready.json"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies leaves no server behind.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {TestSupport::sourcePath(QStringLiteral("testing/backend/server.py")), QStringLiteral("--host"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("--http-port"), QStringLiteral("0"), QStringLiteral("--tls-port"),
                     QStringLiteral("0"), QStringLiteral("--doh-port"), QStringLiteral("0"), QStringLiteral("--tls-cert"), m_tlsCert,
                     QStringLiteral("--ready-file"), ready});
    if (!m_process.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(ready)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    QFile file(ready);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject info = QJsonDocument::fromJson(file.readAll()).object();
    m_httpPort = info.value(QLatin1String("http")).toArray().first().toInt();
    m_tlsPort = info.value(QLatin1String("tls")).toInt();
    m_dohPort = info.value(QLatin1String("doh")).toInt();
    m_ssPort = info.value(QLatin1String("ss_port")).toInt();
    return m_httpPort > 0 && m_tlsPort > 0 && m_dohPort > 0;
}

QJsonValue BackendProcess::control(const QString &name, const QJsonValue &body, const QByteArray &method)
{
    QUrl url(QStringLiteral("http://127.0.0.1:%1/_control/").arg(m_httpPort));
    const int query = name.indexOf(QLatin1Char('?'));
    url.setPath(url.path() + (query < 0 ? name : name.left(query)));
    if (query >= 0)
        url.setQuery(name.mid(query + 1));
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload = body.isUndefined() || body.isNull() ? QByteArray()
        : body.isObject() ? QJsonDocument(body.toObject()).toJson() : QJsonDocument(body.toArray()).toJson();
    QNetworkReply *reply = network.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonValue result = QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("result"));
    reply->deleteLater();
    return result;
}

int BackendProcess::requestCount(const QString &pathPrefix)
{
    return int(control(QStringLiteral("requests?path=") + QString::fromLatin1(QUrl::toPercentEncoding(pathPrefix)), {}, "GET")
                   .toArray()
                   .size());
}

void BackendProcess::trustTestCa()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(TestSupport::sourcePath(QStringLiteral("testing/certs/test_ca.crt")));
    QSslConfiguration::setDefaultConfiguration(config);
}

QString BackendProcess::pinnedFingerprint()
{
    QFile file(TestSupport::sourcePath(QStringLiteral("testing/certs/secure_fingerprint.txt")));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll().trimmed());
}
