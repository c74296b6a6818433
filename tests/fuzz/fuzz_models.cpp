// Any bytes the back end may send, through answer decoding and every model converter:
// the only acceptable failures are the typed ones.
#include "models/coupon.h"
#include "models/device.h"
#include "models/help_info.h"
#include "models/iso_date_time.h"
#include "models/json_fields.h"
#include "models/node.h"
#include "models/order.h"
#include "models/plan.h"
#include "models/ticket.h"
#include "models/user_plan.h"
#include "models/website.h"
#include "rpc/coupon_proxy.h"
#include "rpc/jrpc.h"
#include "rpc/jrpc_error.h"
#include "rpc/node_proxy.h"
#include "rpc/order_proxy.h"
#include "rpc/plan_proxy.h"
#include "rpc/system_proxy.h"
#include "rpc/ticket_proxy.h"
#include "rpc/user_proxy.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <functional>

namespace {
const std::function<void(const QJsonValue &)> kConverters[] = {
    [](const QJsonValue &v) { Node::fromJson(v); },
    [](const QJsonValue &v) { NodeGroup::fromJson(v); },
    [](const QJsonValue &v) { Plan::fromJson(v); },
    [](const QJsonValue &v) { UserPlan::create(v).toString(); },
    [](const QJsonValue &v) { Order::fromJson(v); },
    [](const QJsonValue &v) { Coupon::fromJson(v); },
    [](const QJsonValue &v) { Ticket::fromJson(v); },
    [](const QJsonValue &v) { TicketResp::listFromJson(v); },
    [](const QJsonValue &v) { Device::create(v); },
    [](const QJsonValue &v) { Website::fromJson(v); },
    [](const QJsonValue &v) { HelpInfo::fromJson(v); },
    [](const QJsonValue &v) { UserProxy::sessionGrantFrom(v); },
    [](const QJsonValue &v) { UserProxy::upgradeOffersFrom(v); },
    [](const QJsonValue &v) { NodeProxy::recommendedFrom(v); },
    [](const QJsonValue &v) { PlanProxy::compareTableFrom(v); },
    [](const QJsonValue &v) { OrderProxy::stateFrom(v); },
    [](const QJsonValue &v) { CouponProxy::couponCheckFrom(v); },
    [](const QJsonValue &v) { TicketProxy::ticketDetailFrom(v); },
    [](const QJsonValue &v) { SystemProxy::releaseFrom(v); },
    [](const QJsonValue &v) { SystemProxy::bannersFrom(v); },
};
constexpr int kStatuses[] = {200, 204, 400, 401, 403, 404, 500, 502, 0};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (QLoggingCategory::setFilterRules(QStringLiteral("jrpc.critical=false")), true);
    (void)quiet;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString text = QString::fromUtf8(body);
    if (const auto plan = UserPlan::fromStorage(text))
        plan->toString();
    IsoDateTime::parse(text);

    QJsonValue result;
    try {
        result = Jrpc::decodeAnswer(kStatuses[selector % std::size(kStatuses)], body);
    } catch (const JrpcError &) {
        return 0;
    }
    const auto &convert = kConverters[(selector / std::size(kStatuses)) % std::size(kConverters)];
    try {
        convert(result);
        // Elements of a list go through the same converter, as list results do.
        if (result.isArray())
            for (const QJsonValue &element : result.toArray())
                convert(element);
    } catch (const ModelTypeError &) {
    }
    return 0;
}
