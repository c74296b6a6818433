#pragma once
#include "dududur/dududur.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <memory>

class Cache;
class DNS;
class StringStore;

// The program's holder of the API base URLs, the secure endpoint URI and the API addresses;
// every remote call takes its client from get().
class KivoDio
{
public:
    struct Setup
    {
        QStringList builtInApis;   // default: the build configuration
        QUrl builtInSecureUri;     // default: the build configuration
        MonotonicClock clock = steadyClock();
        std::shared_ptr<const HttpOptions> testOptions; // null: the transport's defaults
    };
    static Setup buildSetup();

    KivoDio(StringStore &settings, Cache &cache, DNS &dns, Setup setup = buildSetup());

    // Creates the process-wide instance over the settings store and starts it.
    static QCoro::Task<KivoDio *> init(StringStore &settings);
    // null before init().
    static KivoDio *instance();

    QCoro::Task<void> start();
    // The working client; never null after start().
    std::shared_ptr<HttpClient> get();
    // The caller has trimmed the items, dropped non-HTTP(S) ones and a malformed secure URL.
    QCoro::Task<void> updateApis(QStringList list, std::optional<QString> secureUrl);
    QCoro::Task<void> reset();
    QCoro::Task<void> forceTest();

    const QStringList &apis() const { return m_apis; }
    const QUrl &secureUri() const { return m_secureUri; }
    // IPv4 addresses of all API hosts, filled in the background after updateApis.
    const QSet<QString> &apiIps() const { return *m_apiIps; }
    Dududur &dududur() { return m_dududur; }

private:
    DududurOptions buildOptions() const;
    void updateApiIps();

    StringStore &m_settings;
    Cache &m_cache;
    DNS &m_dns;
    Setup m_setup;
    Dududur m_dududur;
    QStringList m_apis;
    QUrl m_secureUri;
    std::shared_ptr<QSet<QString>> m_apiIps;
};
