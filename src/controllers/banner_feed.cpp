#include "controllers/banner_feed.h"

#include "util/network_error.h"
#include "rpc/jrpc_error.h"
#include "util/logger.h"

#include <QPointer>
#include <QVariantMap>

BannerFeed::BannerFeed(Fetch fetch, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
    m_timer.start();
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

bool BannerFeed::sameBanners(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QVariantMap x = a[i].toMap();
        const QVariantMap y = b[i].toMap();
        for (const char *key : {"id", "imageUri", "uri"}) {
            if (x.value(QLatin1String(key)) != y.value(QLatin1String(key)))
                return false;
        }
    }
    return true;
}

QCoro::Task<void> BannerFeed::refresh()
{
    QPointer<BannerFeed> self(this);
    QVariantList fetched;
    try {
        auto fetching = m_fetch();
        fetched = co_await std::move(fetching);
    } catch (const JrpcError &e) {
        qCWarning(lcApp) << "banners:" << e.what();
        co_return;
    } catch (const NetworkError &e) {
        qCWarning(lcApp) << "banners:" << e.what();
        co_return;
    }
    if (!self || sameBanners(fetched, m_banners))
        co_return;
    m_banners = fetched;
    emit bannersReplaced();
}
