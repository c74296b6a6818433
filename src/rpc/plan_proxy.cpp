#include "rpc/plan_proxy.h"

#include "models/json_fields.h"

#include <QJsonDocument>

using namespace JsonFields;

namespace {
// The text a cell shows: texts as they are, numbers without a needless ".0".
QString cellText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (const auto n = toInt(v))
            return QString::number(*n);
        return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default: return QStringLiteral("null");
    }
}

QList<Plan> plansFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"plans"), &Plan::fromJson);
}
} // namespace

PlanProxy::PlanProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("plans"), QStringLiteral("v2")) {}

QCoro::Task<QList<Plan>> PlanProxy::list(std::optional<bool> forceRefresh) const
{
    return convertResult(call(QStringLiteral("list"), {.forceRefresh = forceRefresh}), &plansFrom);
}

QList<QStringList> PlanProxy::compareTableFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"compare"), [](const QJsonValue &row) {
        QStringList cells;
        for (const QJsonValue &cell : toArray(row, u"compare row"))
            cells << cellText(cell);
        return cells;
    });
}

QCoro::Task<QList<QStringList>> PlanProxy::compare() const
{
    return convertResult(call(QStringLiteral("compare")), &compareTableFrom);
}
