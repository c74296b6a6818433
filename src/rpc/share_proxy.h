#pragma once
#include "rpc/kivo_module.h"

// The sharing screen's content. Every key may be missing or null: texts are then empty and
// the figures 0.
struct ShareInfo
{
    QString url;     // where the application is downloaded (shown as a QR code)
    QString message; // the invitation text the user copies
    QString rules;
    qint64 inviteUsers = 0;
    qint64 rewards = 0; // days earned
};

// Module "share".
class ShareProxy : public KivoModule
{
public:
    explicit ShareProxy(const KivoRpcContext &context);

    QCoro::Task<ShareInfo> info(const QString &inviteCode) const;

    static ShareInfo shareInfoFrom(const QJsonValue &result);
};
