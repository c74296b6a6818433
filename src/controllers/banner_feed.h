#pragma once
#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <QtQml/qqmlregistration.h>

// The banners of one carousel: fetched when made and again every refresh interval while it
// lives (it lives as long as the carousel view that owns it). A fetched list equal to the
// shown one changes nothing, so the carousel keeps its page.
class BannerFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the connect controller")
    Q_PROPERTY(QVariantList banners READ banners NOTIFY bannersReplaced)
    Q_PROPERTY(bool refreshing READ refreshing CONSTANT)
public:
    using Fetch = std::function<QCoro::Task<QVariantList>()>;
    static constexpr std::chrono::milliseconds kRefreshInterval{300'000};

    explicit BannerFeed(Fetch fetch, std::chrono::milliseconds interval = kRefreshInterval, QObject *parent = nullptr);

    QVariantList banners() const { return m_banners; }
    bool refreshing() const { return m_timer.isActive(); }

    // Same length and, position by position, the same id, imageUri and uri.
    static bool sameBanners(const QVariantList &a, const QVariantList &b);

    QCoro::Task<void> refresh();

signals:
    // A different list arrived: the carousel rebuilds from its first page.
    void bannersReplaced();

private:
    Fetch m_fetch;
    QVariantList m_banners;
    QTimer m_timer;
};
