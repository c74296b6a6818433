#include "app/image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {
constexpr qint64 kMaxCacheBytes = 100LL * 1024 * 1024;

// The image's own address. The local relay's addresses carry a key and a port of the current run,
// so keyed by them an entry would never be found again after a restart.
QUrl originOf(const QUrl &url)
{
    if (url.host() != QLatin1String("127.0.0.1") || url.path() != QLatin1String("/proxy"))
        return url;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("uri")))
        return url;
    return QUrl(query.queryItemValue(QStringLiteral("uri"), QUrl::FullyDecoded));
}

// Keeps successful answers only, by their origin address: a failed load (the relay's 500 while the
// back end is down, say) must not stand in for the image on the next try.
class OriginKeyedCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QNetworkCacheMetaData metaData(const QUrl &url) override { return QNetworkDiskCache::metaData(originOf(url)); }
    QIODevice *data(const QUrl &url) override { return QNetworkDiskCache::data(originOf(url)); }
    bool remove(const QUrl &url) override { return QNetworkDiskCache::remove(originOf(url)); }
    void updateMetaData(const QNetworkCacheMetaData &metaData) override
    {
        QNetworkDiskCache::updateMetaData(keyed(metaData));
    }
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        if (metaData.attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return nullptr;
        return QNetworkDiskCache::prepare(keyed(metaData));
    }

private:
    static QNetworkCacheMetaData keyed(QNetworkCacheMetaData metaData)
    {
        metaData.setUrl(originOf(metaData.url()));
        return metaData;
    }
};

class PreferCacheManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkRequest r(request);
        // A kept image is shown as it is, without asking again: the answers carry no freshness
        // headers, and with the back end down a revalidation would only fail.
        if (op == GetOperation && cache() && cache()->metaData(request.url()).isValid())
            r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(op, r, data);
    }
};
} // namespace

ImageCacheFactory::ImageCacheFactory(QString directory)
    : m_directory(directory.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")
                      : std::move(directory))
{
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    auto *manager = new PreferCacheManager(parent);
    auto *cache = new OriginKeyedCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(kMaxCacheBytes);
    manager->setCache(cache);
    return manager;
}
