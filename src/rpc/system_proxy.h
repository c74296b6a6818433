#pragma once
#include "models/help_info.h"
#include "models/website.h"
#include "rpc/kivo_module.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

// Module "system": remote configuration, support links, releases, banners, websites and help.
class SystemProxy : public KivoModule
{
public:
    static constexpr std::chrono::milliseconds kConfigMaxAge{60'000};
    static constexpr std::chrono::milliseconds kProbeTimeout{8'000};

    explicit SystemProxy(const KivoRpcContext &context);

    // officialUrl, websiteEnabled, ncPingUrl, ncDownloadUrl1, ncDownloadUrl2, apis, secure_url.
    QCoro::Task<QVariantMap> config() const;
    // officialUrl, groupUrl, email, onlineEnabled.
    QCoro::Task<QVariantMap> support() const;
    // Succeeds when the API is reachable. test: 1 on the first try, 2 after a transport reset.
    QCoro::Task<void> probe(qint64 test, std::shared_ptr<HttpCancelToken> cancelToken) const;
    // name, notes, uri, type, force; none when there is no new release.
    QCoro::Task<std::optional<QVariantMap>> checkVersion() const;
    // Banners: id, imageUri, uri.
    QCoro::Task<QVariantList> ads() const;
    QCoro::Task<QList<Website>> websites() const;
    QCoro::Task<QList<HelpInfo>> helps() const;

    static std::optional<QVariantMap> releaseFrom(const QJsonValue &result);
    static QVariantList bannersFrom(const QJsonValue &result);
};
