#include "rpc/kivo_dio.h"

#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "rpc/cache.h"
#include "util/setting_keys.h"
#include "util/string_store.h"
#include "util/detached.h"
#include "util/url.h"

#include <QCoroSignal>
#include <QPointer>

namespace {
const QString kApisEntry = QStringLiteral("apis");
const QString kSecureUrlEntry = QStringLiteral("secure_url");

KivoDio *g_instance = nullptr;

QStringList withoutDuplicates(const QStringList &list)
{
    QStringList unique;
    for (const QString &item : list) {
        if (!unique.contains(item))
            unique << item;
    }
    return unique;
}

// Lookups go on after the owner may have moved on, so they fill a set of their own.
QCoro::Task<void> resolveInto(std::shared_ptr<QSet<QString>> ips, QStringList urls, DNS &dns)
{
    for (const QString &url : urls) {
        const QString host = QUrl(url).host();
        if (host.isEmpty())
            continue;
        if (const auto address = co_await dns.lookupAsync(host); address && !address->isEmpty())
            ips->insert(*address);
    }
}
} // namespace

KivoDio::Setup KivoDio::buildSetup()
{
    Setup setup;
    for (const char *url : BuildConfig::apiBaseUrls)
        setup.builtInApis << QString::fromLatin1(url);
    setup.builtInSecureUri = QUrl(QString::fromLatin1(BuildConfig::secureUri));
    return setup;
}

KivoDio::KivoDio(StringStore &settings, Cache &cache, DNS &dns, Setup setup)
    : m_settings(settings), m_cache(cache), m_dns(dns), m_setup(std::move(setup)), m_dududur(cache, dns),
      m_apis(m_setup.builtInApis), m_secureUri(m_setup.builtInSecureUri), m_apiIps(std::make_shared<QSet<QString>>())
{
}

KivoDio &KivoDio::create(StringStore &settings)
{
    if (!g_instance)
        g_instance = new KivoDio(settings, Cache::instance(), DNS::instance());
    return *g_instance;
}

QCoro::Task<KivoDio *> KivoDio::init(StringStore &settings)
{
    KivoDio *dio = &create(settings);
    std::exception_ptr failure;
    try {
        co_await dio->start();
    } catch (...) {
        failure = std::current_exception();
    }
    dio->m_started = true;
    emit dio->started();
    if (failure)
        std::rethrow_exception(failure);
    co_return dio;
}

QCoro::Task<void> KivoDio::whenStarted()
{
    if (!m_started)
        co_await qCoro(this, &KivoDio::started);
}

KivoDio *KivoDio::instance()
{
    return g_instance;
}

QCoro::Task<void> KivoDio::start()
{
    co_await m_cache.init(m_settings);

    auto apis = m_cache.getSync(kApisEntry);
    if (!apis)
        apis = m_settings.getString(SettingKeys::apis);
    if (apis && !apis->isEmpty()) {
        QStringList valid;
        for (const QString &item : apis->split(u' ')) {
            if (KivoUrl::isHttpUrl(item))
                valid << item;
        }
        m_apis = withoutDuplicates(valid.isEmpty() ? m_setup.builtInApis : valid);
    }

    auto secure = m_cache.getSync(kSecureUrlEntry);
    if (!secure)
        secure = m_settings.getString(SettingKeys::secureUrl);
    if (secure && KivoUrl::isSecureUrl(*secure))
        m_secureUri = QUrl(*secure);

    co_await m_dududur.init(buildOptions());
}

std::shared_ptr<HttpClient> KivoDio::get()
{
    return m_dududur.get();
}

QCoro::Task<void> KivoDio::updateApis(QStringList list, std::optional<QString> secureUrl)
{
    if (!list.isEmpty()) {
        m_settings.remove(SettingKeys::apis);
        co_await m_cache.set(kApisEntry, list.join(u' '));
    } else {
        co_await m_cache.remove(kApisEntry);
    }
    if (!secureUrl) {
        co_await m_cache.remove(kSecureUrlEntry);
        m_secureUri = m_setup.builtInSecureUri;
    } else {
        m_settings.remove(SettingKeys::secureUrl);
        co_await m_cache.set(kSecureUrlEntry, *secureUrl);
        m_secureUri = QUrl(*secureUrl);
    }
    m_apis = withoutDuplicates(list.isEmpty() ? m_setup.builtInApis : list);
    co_await m_dududur.update(buildOptions());
    updateApiIps();
}

QCoro::Task<void> KivoDio::reset()
{
    co_await m_dududur.clear();
    co_await updateApis(QStringList(), std::nullopt);
}

KivoDio::Remote KivoDio::remote() const
{
    Remote remote;
    if (m_apis != withoutDuplicates(m_setup.builtInApis))
        remote.apis = m_apis;
    if (m_secureUri != m_setup.builtInSecureUri)
        remote.secureUrl = m_secureUri.toString();
    return remote;
}

QCoro::Task<void> KivoDio::forceTest()
{
    co_await m_dududur.forceTest();
}

void KivoDio::updateApiIps()
{
    m_apiIps = std::make_shared<QSet<QString>>();
    m_resolving = true;
    detached(resolveApiIps(m_apiIps, m_setup.builtInApis + m_apis), "API address resolution");
}

QCoro::Task<void> KivoDio::resolveApiIps(std::shared_ptr<QSet<QString>> ips, QStringList urls)
{
    const QPointer<KivoDio> self(this);
    co_await resolveInto(ips, urls, m_dns);
    if (!self || ips != m_apiIps)
        co_return; // a newer resolution runs
    m_resolving = false;
    const bool changed = *ips != m_settledApiIps;
    m_settledApiIps = *ips;
    emit apiIpsSettled();
    if (changed)
        emit apiIpsChanged();
}

QCoro::Task<QSet<QString>> KivoDio::settledApiIps(std::chrono::milliseconds limit)
{
    if (m_resolving) {
        const QPointer<KivoDio> self(this);
        co_await qCoro(this, &KivoDio::apiIpsSettled, limit);
        if (!self)
            co_return QSet<QString>();
    }
    co_return QSet<QString>(*m_apiIps);
}

DududurOptions KivoDio::buildOptions() const
{
    const MonotonicClock clock = m_setup.clock;
    return DududurOptions{
        .baseUrls = m_apis,
        .secureUri = m_secureUri,
        .testOptions = m_setup.testOptions,
        .testPath = QStringLiteral("/api/status"),
        .onDioCreated =
            [clock](HttpClient &client, bool isTest) {
                if (!isTest)
                    client.addInterceptor(std::make_shared<JrpcCacheInterceptor>(clock));
            },
        .clock = clock,
    };
}
