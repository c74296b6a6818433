#include "dududur/fast_dio.h"

#include "dududur/cache.h"
#include "dududur/logger.h"
#include "dududur/wakeup.h"
#include "util/detached.h"

#include <QCoroTimer>
#include <QUrl>

using namespace std::chrono_literals;

namespace {
// The first test to finish decides the race; the others run out unheard.
struct Race
{
    std::optional<QString> winner;
    Wakeup done;
};

QCoro::Task<void> reportWinner(QCoro::Task<QString> test, std::shared_ptr<Race> race)
{
    const QString url = co_await test;
    if (!race->winner) {
        race->winner = url;
        race->done.wake();
    }
}

HttpOptions withDefaults(const std::shared_ptr<const HttpOptions> &given, std::chrono::milliseconds connect,
                         std::chrono::milliseconds receive, bool eachField)
{
    if (!given)
        return HttpOptions{.connectTimeout = connect, .receiveTimeout = receive};
    HttpOptions options = *given;
    if (eachField && !options.connectTimeout)
        options.connectTimeout = connect;
    if (eachField && !options.receiveTimeout)
        options.receiveTimeout = receive;
    return options;
}

qint64 ms(const HttpTimeout &timeout)
{
    return timeout ? timeout->count() : 0;
}
} // namespace

std::shared_ptr<FastDio> FastDio::create(DududurOptions options, Cache &cache)
{
    return std::shared_ptr<FastDio>(new FastDio(std::move(options), cache));
}

FastDio::FastDio(DududurOptions options, Cache &cache) : m_options(std::move(options)), m_cache(cache)
{
    m_options.options = std::make_shared<const HttpOptions>(withDefaults(m_options.options, 10s, 30s, false));
    const HttpOptions test = withDefaults(m_options.testOptions, 2s, 3s, true);
    m_options.testOptions = std::make_shared<const HttpOptions>(test);
    m_options.testPath = QStringLiteral("/api/status");
    if (!m_options.clock)
        m_options.clock = steadyClock();
    m_testTimeout = std::chrono::milliseconds(ms(test.connectTimeout) + ms(test.receiveTimeout));
    m_nextTestAt = m_options.clock();
}

std::shared_ptr<HttpClient> FastDio::get()
{
    ensureDio();
    // Runs on by itself; the client exists before the test's first suspension.
    detached(asyncGet(), "base-URL test");
    return m_client;
}

QCoro::Task<std::shared_ptr<HttpClient>> FastDio::asyncGet(bool force)
{
    const auto self = shared_from_this();
    ensureDio();
    const auto now = m_options.clock();
    if (!force && m_nextTestAt > now)
        co_return std::shared_ptr<HttpClient>(m_client); // a copy: QCoro 0.8 moves from lvalues
    if (m_testing)
        co_return std::shared_ptr<HttpClient>(m_client); // a copy: QCoro 0.8 moves from lvalues

    const QString winner = co_await testAndGet();
    if (winner != m_baseUrl) {
        DududurLogger::log(QStringLiteral("baseUrl changed. %1 => %2").arg(m_baseUrl.value_or(QStringLiteral("null")), winner));
        m_baseUrl = winner;
        m_client = build(winner, *m_options.options, false);
        m_cache.set(QString::fromLatin1(kBaseUrlEntry), winner);
    }
    m_nextTestAt = now + m_options.duration.count();
    co_return std::shared_ptr<HttpClient>(m_client); // a copy: QCoro 0.8 moves from lvalues
}

QCoro::Task<void> FastDio::forceTest()
{
    DududurLogger::log(QStringLiteral("force test baseUrls."));
    co_await asyncGet(true);
}

QCoro::Task<void> FastDio::clear()
{
    co_await m_cache.remove(QString::fromLatin1(kBaseUrlEntry));
}

void FastDio::ensureDio()
{
    if (m_client)
        return;
    QString url;
    if (m_baseUrl) {
        url = *m_baseUrl;
    } else if (const auto cached = m_cache.getSync(QString::fromLatin1(kBaseUrlEntry)); cached && m_options.baseUrls.contains(*cached)) {
        DududurLogger::log(QStringLiteral("reuse baseUrl: ") + *cached);
        url = *cached;
    } else {
        url = m_options.baseUrls.value(0);
    }
    m_client = build(url, *m_options.options, false);
}

std::shared_ptr<HttpClient> FastDio::build(const QString &url, const HttpOptions &options, bool isTest) const
{
    HttpOptions withUrl = options;
    withUrl.baseUrl = url;
    auto client = m_options.builder ? m_options.builder(url, withUrl, isTest) : HttpClient::create(withUrl);
    if (m_options.onDioCreated)
        m_options.onDioCreated(*client, isTest);
    return client;
}

QCoro::Task<QString> FastDio::testAndGet()
{
    if (m_options.baseUrls.size() == 1)
        co_return QString(m_options.baseUrls.first());
    m_testing = true;
    auto race = std::make_shared<Race>();
    for (const QString &url : m_options.baseUrls)
        reportWinner(testUrl(url), race);
    co_await race->done.wait();
    m_testing = false;
    co_return *race->winner;
}

QCoro::Task<QString> FastDio::testUrl(QString url)
{
    const auto self = shared_from_this();
    const auto client = build(url, *m_options.testOptions, true);
    DududurLogger::log(QStringLiteral("test url: ") + url);
    try {
        const HttpResponse response = co_await client->get(m_options.testPath);
        if (response.statusCode == 200)
            co_return url;
    } catch (const std::exception &error) {
        DududurLogger::log(QStringLiteral("test url failed. url: %1 reason: %2").arg(url, DududurLogger::describe(error)));
    }
    co_await QCoro::sleepFor(m_testTimeout);
    co_return QUrl(url).toString();
}
