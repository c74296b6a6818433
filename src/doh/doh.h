#pragma once
#include "doh/model/doh_enum.h"
#include "doh/src/cache.h"
#include "dududur/dns_resolver.h"

#include <QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QUrl>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcDoh)

class QNetworkAccessManager;

// DNS over HTTPS against public resolvers speaking the JSON format, with an in-memory answer
// cache. Providers are tried in turn, one per attempt, until one answers with A records.
class DoH : public DnsResolver
{
public:
    using WallClock = std::function<qint64()>; // milliseconds since the epoch

    // The build's resolvers: the overseas group followed by the mainland group.
    static QList<QUrl> buildProviders(bool overseas = true, bool china = true);
    // As many attempts as there are overseas resolvers.
    static int defaultAttempts();

    explicit DoH(QList<QUrl> providers = buildProviders(), WallClock clock = {});
    ~DoH() override;

    const QList<QUrl> &providers() const { return m_providers; }

    // The A answers for name (CNAME chains resolved); throws std::runtime_error when no
    // attempt found any.
    QCoro::Task<QList<DoHAnswer>> lookup(QString name, int attempts, bool cache);
    // The first address of lookup(host, defaultAttempts(), cache), or none.
    QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache) override;

private:
    QCoro::Task<QList<DoHAnswer>> query(QString name, int index, int attempts);
    QCoro::Task<QList<DoHAnswer>> queryProvider(QUrl provider, QString name);
    qint64 now() const;

    QList<QUrl> m_providers;
    WallClock m_clock;
    DohAnswerCache m_cache;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
