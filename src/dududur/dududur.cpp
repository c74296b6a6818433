#include "dududur/dududur.h"

#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/http.h"
#include "dududur/logger.h"
#include "dududur/secure_dio.h"

#include <QUrl>

namespace {
QString listText(const QStringList &list)
{
    return u'[' + list.join(QStringLiteral(", ")) + u']';
}
} // namespace

Dududur::Dududur(Cache &cache, DNS &dns) : m_cache(cache), m_dns(dns) {}

QCoro::Task<void> Dududur::init(DududurOptions options)
{
    HTTP::instance().setPort(HTTP::kDefaultPort);
    HTTP::instance().setSecureUriSource([this, alive = std::weak_ptr<int>(m_alive)] {
        return alive.lock() && m_options ? m_options->secureUri : QUrl();
    });
    co_await m_dns.init();
    co_await update(std::move(options), true);
}

QCoro::Task<void> Dududur::update(DududurOptions options, bool force)
{
    if (!force && m_options && *m_options == options)
        co_return;
    DududurLogger::log(QStringLiteral("update options:"));
    DududurLogger::log(QStringLiteral("baseUrls: ") + listText(options.baseUrls));
    DududurLogger::log(QStringLiteral("secureUri: ") + options.secureUri.toString());
    DududurLogger::log(QStringLiteral("testPath: ") + options.testPath);
    DududurLogger::log(QStringLiteral("duration: %1s").arg(options.duration.count() / 1000.0));

    QStringList domains;
    for (const QString &url : options.baseUrls) {
        const QString host = QUrl(url).host();
        if (!host.isEmpty() && !domains.contains(host))
            domains << host;
    }
    DududurLogger::log(QStringLiteral("domains: ") + listText(domains));
    m_dns.prefetch(domains); // warms the resolver; nobody waits for it

    m_options = options;
    options.onDioCreated = [this, secureUri = options.secureUri, onDioCreated = options.onDioCreated](HttpClient &client, bool isTest) {
        secureDio(client, secureUri, m_dns);
        if (onDioCreated)
            onDioCreated(client, isTest);
    };
    m_fastDio = FastDio::create(std::move(options), m_cache);
    co_return;
}

std::shared_ptr<HttpClient> Dududur::get()
{
    return m_fastDio ? m_fastDio->get() : nullptr;
}

QCoro::Task<void> Dududur::forceTest()
{
    if (const auto fastDio = m_fastDio)
        co_await fastDio->forceTest();
}

HttpClient &Dududur::secure(HttpClient &client)
{
    return secureDio(client, m_options ? m_options->secureUri : QUrl(), m_dns);
}

QCoro::Task<std::optional<QString>> Dududur::wrap(QString url)
{
    return HTTP::instance().wrap(std::move(url));
}

QCoro::Task<void> Dududur::clear()
{
    if (const auto fastDio = m_fastDio)
        co_await fastDio->clear();
    else
        co_await m_cache.remove(QString::fromLatin1(FastDio::kBaseUrlEntry));
    co_await m_dns.clear();
}
