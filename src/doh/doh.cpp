#include "doh/doh.h"

#include "build_config.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QUrlQuery>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcDoh, "doh")

namespace {
constexpr int kTimeoutMs = 5000;
const auto kType = DohRequestType::A;

QString decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("malformed UTF-8 in the answer");
    return text;
}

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

QString normalName(QString name)
{
    name = name.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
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
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(decodeUtf8(reply->readAll()).toUtf8(), &parseError);
    if (!json.isObject())
        throw std::runtime_error("the answer is not a JSON object: " + parseError.errorString().toStdString());

    QList<DoHAnswer> answers = DoHResponse::fromJson(json.object(), now()).answers;
    if (answers.isEmpty())
        throw std::runtime_error("answers isEmpty");
    // Alias chains: the address records of a CNAME target are also filed under the asked name.
    for (qsizetype i = 0; i < answers.size(); ++i) {
        DoHAnswer &answer = answers[i];
        answer.name = normalName(answer.name);
        answer.provider = provider;
        if (answer.name != name && answer.type == int(DohRequestType::A)) {
            DoHAnswer alias = answer;
            alias.name = name;
            alias.validUntil = now() + qint64(alias.ttl) * 1000;
            answers.append(alias);
        }
    }
    answers.removeIf([&](const DoHAnswer &answer) { return answer.type != int(kType) || answer.name != name; });
    if (answers.isEmpty())
        throw std::runtime_error("answers isEmpty");
    co_return answers;
}
