#pragma once
#include "models/user_plan.h"
#include "rpc/user_proxy.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

// What one card of the user plans screen shows of a held plan: its expiry, devices, next data
// reset, data use and the upgrades the server offers for it.
struct UserPlanCard
{
    struct Upgrade
    {
        qint64 upgradeType = 0;
        qint64 amount = 0;  // cents
        QString button;     // "升級" + name
        QString sheetTitle; // "升級為" + name
        QString price;      // yuan, without the sign
        bool operator==(const Upgrade &) const = default;
    };

    qint64 type = 0;
    QString name;
    QString expires;   // expiry time, "無期限" or the plan's period
    bool expired = false;
    bool inUse = false;
    QString devices;   // maxDevices + "台設備"
    QString resets;    // "於 … 重置", only on the plan in use with a reset time
    bool hasLimit = false; // the bar and the usage line
    double progress = 0;   // 0..1, however much more than the quota was used
    QString usedText;
    QString remainingText;
    QList<Upgrade> upgrades; // none on an expired plan

    // current: the plan is the one in force (the first with state 0).
    static UserPlanCard make(const UserPlan &plan, bool current, const QList<UpgradeOption> &offers,
                             const QDateTime &now);
    // "LITE", "PRO" or "PREMIUM"; empty for a code without a name.
    static QString upgradeName(qint64 upgradeType);

    QVariantMap toMap() const;
};
