#include "doh/doh.h"

#include "build_config.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcDoh, "doh")

namespace {
constexpr int kTimeoutMs = 5000;
const auto kType = DohRequestType::A;

// Normal verification, with the build's extra CA (the development profile's test CA) trusted
// beside the system's roots.
void trustBuildCa(QNetworkRequest &request)
{
    const QByteArray pem(BuildConfig::dohExtraCaPem);
    if (pem.isEmpty())
        return;
    QSslConfiguration tls = request.sslConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
    request.setSslConfiguration(tls);
}
} // namespace

QList<QUrl> DoH::buildProviders(bool overseas, bool china)
{
    QList<QUrl> providers;
    if (overseas)
        for (const char *url : BuildConfig::dohOverseasUrls)
            providers.append(QUrl(QString::fromUtf8(url)));
    if (china)
        for (const char *url : BuildConfig::dohChinaUrls)
            providers.append(QUrl(QString::fromUtf8(url)));
    return providers;
}

int DoH::defaultAttempts()
{
    return int(BuildConfig::dohOverseasUrls.size());
}

DoH::DoH(QList<QUrl> providers, WallClock clock)
    : m_providers(std::move(providers)), m_clock(std::move(clock))
{
}

DoH::~DoH() = default;

qint64 DoH::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<QList<DoHAnswer>> DoH::lookup(QString name, int attempts, bool cache)
{
    name = name.toLower();
    if (cache) {
        QList<DoHAnswer> cached = m_cache.take(int(kType), name, now());
        if (!cached.isEmpty())
            co_return cached;
    }
    QList<DoHAnswer> answers = co_await query(name, 0, attempts);
    if (cache)
        m_cache.update(answers);
    co_return answers;
}

QCoro::Task<std::optional<QString>> DoH::lookupAsync(QString host, bool cache)
{
    try {
        const QList<DoHAnswer> answers = co_await lookup(host, defaultAttempts(), cache);
        // A record without a usable address would be dialled, remembered and persisted as if it
        // were one; the caller falls back to the host name instead.
        for (const DoHAnswer &answer : answers) {
            if (QHostAddress(answer.data).protocol() == QAbstractSocket::IPv4Protocol)
                co_return answer.data;
        }
        co_return std::nullopt;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<DoHAnswer>> DoH::query(QString name, int index, int attempts)
{
    for (int i = index;; ++i) {
        try {
            if (m_providers.isEmpty())
                throw std::runtime_error("no DNS-over-HTTPS provider");
            co_return co_await queryProvider(m_providers.at(i % m_providers.size()), name);
        } catch (const std::exception &error) {
            qCDebug(lcDoh).noquote() << "resolve error" << error.what();
            if (i + 1 >= attempts)
                throw;
        }
    }
}

QCoro::Task<QList<DoHAnswer>> DoH::queryProvider(QUrl provider, QString name)
{
    QUrl url = provider;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("name"), name);
    query.addQueryItem(QStringLiteral("type"), dohTypeName(kType));
    query.addQueryItem(QStringLiteral("dnssec"), QStringLiteral("0"));
    url.setQuery(query);
    qCDebug(lcDoh).noquote() << QStringLiteral("doh looking up from [%1]: [%2], type: %3, dnssec: false")
                                    .arg(provider.toString(), name, dohTypeLogName(kType));

    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/dns-json");
    request.setTransferTimeout(kTimeoutMs);
    trustBuildCa(request);
    // The coroutine resumes inside the reply's finished signal: delete it only after that.
    const auto later = [](QNetworkReply *r) { r->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(co_await m_network->get(request), later);
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());
    co_return DoHResponse::addressAnswers(reply->readAll(), name, provider, now());
}
