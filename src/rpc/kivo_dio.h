#pragma once
#include "dududur/dududur.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>

class Cache;
class DNS;
class StringStore;

// The program's holder of the API base URLs, the secure endpoint URI and the API addresses;
// every remote call takes its client from get().
class KivoDio : public QObject
{
    Q_OBJECT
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

    // The process-wide instance over the settings store, created on the first call.
    static KivoDio &create(StringStore &settings);
    // Creates the process-wide instance if there is none yet and starts it.
    static QCoro::Task<KivoDio *> init(StringStore &settings);
    // null before init().
    static KivoDio *instance();
    // Returns once init() has ended, well or not: the start-up screen waits on it so that no
    // screen after it meets a transport still starting.
    QCoro::Task<void> whenStarted();

    QCoro::Task<void> start();
    // The working client; never null after start().
    std::shared_ptr<HttpClient> get();
    // The caller has trimmed the items, dropped non-HTTP(S) ones and a malformed secure URL.
    QCoro::Task<void> updateApis(QStringList list, std::optional<QString> secureUrl);
    QCoro::Task<void> reset();
    // The remote API list and secure endpoint in use (empty and none when the built-in ones are),
    // to be put back with updateApis after a reset that did not help.
    struct Remote
    {
        QStringList apis;
        std::optional<QString> secureUrl;
    };
    Remote remote() const;
    QCoro::Task<void> forceTest();

    const QStringList &apis() const { return m_apis; }
    const QUrl &secureUri() const { return m_secureUri; }
    // IPv4 addresses of all API hosts, filled in the background after updateApis.
    const QSet<QString> &apiIps() const { return *m_apiIps; }
    // apiIps once the resolution under way, if any, has ended, or after limit at the latest.
    QCoro::Task<QSet<QString>> settledApiIps(std::chrono::milliseconds limit);
    Dududur &dududur() { return m_dududur; }

signals:
    void started();
    // A resolution ended with another set of addresses than the one before.
    void apiIpsChanged();
    // A resolution ended (superseded ones do not).
    void apiIpsSettled();

private:
    DududurOptions buildOptions() const;
    void updateApiIps();
    QCoro::Task<void> resolveApiIps(std::shared_ptr<QSet<QString>> ips, QStringList urls);

    StringStore &m_settings;
    Cache &m_cache;
    DNS &m_dns;
    Setup m_setup;
    Dududur m_dududur;
    QStringList m_apis;
    QUrl m_secureUri;
    std::shared_ptr<QSet<QString>> m_apiIps;
    QSet<QString> m_settledApiIps; // the set the last resolution ended with
    bool m_resolving = false;
    bool m_started = false;
};
