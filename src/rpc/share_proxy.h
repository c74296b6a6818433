#pragma once
#include "rpc/kivo_module.h"

#include <QVariantMap>

// Module "share".
class ShareProxy : public KivoModule
{
public:
    explicit ShareProxy(const KivoRpcContext &context);

    // url, message, rules, inviteUsers, rewards: the sharing screen's content.
    QCoro::Task<QVariantMap> info(const QString &inviteCode) const;
};
