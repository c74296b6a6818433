#include "models/user_plan.h"

#include "models/iso_date_time.h"
#include "models/json_fields.h"

#include <QStringList>

using namespace JsonFields;

namespace {
constexpr int kStorageFields = 8;
const QString kNullDate = QStringLiteral("null");

// A missing, non-text or unparsable date reads as absent.
std::optional<QDateTime> optionalDate(const QJsonObject &o, QStringView key)
{
    const QJsonValue value = o.value(key);
    return value.isString() ? IsoDateTime::parse(value.toString()) : std::nullopt;
}

std::optional<QDateTime> storedDate(const QString &field)
{
    if (field.isEmpty() || field == kNullDate)
        return std::nullopt;
    return IsoDateTime::parse(field);
}

QString storedDateText(const std::optional<QDateTime> &date)
{
    return date ? IsoDateTime::format(*date) : kNullDate;
}
} // namespace

UserPlan UserPlan::create(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"user plan");
    return UserPlan{
        .type = requireInt(o, u"type"),
        .duration = requireInt(o, u"duration"),
        .dataQuota = requireTruncatedInt(o, u"dataQuota"),
        .dataUsed = requireTruncatedInt(o, u"dataUsed"),
        .maxDevices = requireInt(o, u"maxDevices"),
        .dataNextResetAt = optionalDate(o, u"dataNextResetAt"),
        .expiresAt = optionalDate(o, u"expiresAt"),
        .state = requireInt(o, u"state"),
    };
}

std::optional<UserPlan> UserPlan::fromStorage(const QString &text)
{
    const QStringList f = text.split(u'|');
    if (f.size() != kStorageFields)
        return std::nullopt;
    bool ok[6] = {};
    UserPlan plan{
        .type = f[0].toLongLong(&ok[0]),
        .duration = f[1].toLongLong(&ok[1]),
        .dataQuota = f[2].toLongLong(&ok[2]),
        .dataUsed = f[3].toLongLong(&ok[3]),
        .maxDevices = f[4].toLongLong(&ok[4]),
        .dataNextResetAt = storedDate(f[5]),
        .expiresAt = storedDate(f[6]),
        .state = f[7].toLongLong(&ok[5]),
    };
    // Only the plan in force is kept; a damaged text counts as no stored plan.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || plan.state != kStateInForce)
        return std::nullopt;
    return plan;
}

QString UserPlan::toString() const
{
    return QStringList{QString::number(type),
                       QString::number(duration),
                       QString::number(dataQuota),
                       QString::number(dataUsed),
                       QString::number(maxDevices),
                       storedDateText(dataNextResetAt),
                       storedDateText(expiresAt),
                       QString::number(state)}
        .join(u'|');
}

bool UserPlan::hasExpired(const QDateTime &now) const
{
    if (state == kStateEnded)
        return true;
    return expiresAt && *expiresAt < now;
}

bool UserPlan::curPayedUser(const QDateTime &now) const
{
    return !hasExpired(now) && (type == 1 || type == 2 || type == 5);
}

QString UserPlan::name() const
{
    static const QString kNames[] = {QStringLiteral("免費"), QStringLiteral("PRO"),  QStringLiteral("PREMIUM"),
                                     QStringLiteral("流量包"), QStringLiteral("試用"), QStringLiteral("LITE")};
    return type >= 0 && type < qint64(std::size(kNames)) ? kNames[type] : QString::number(type);
}
