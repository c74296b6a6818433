#include "controllers/new_coupons_notice.h"

#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "services/user_service.h"

#include <QPointer>

namespace {
constexpr int kCouponRowHeight = 92;
constexpr int kCouponListMaxHeight = 230;
} // namespace

int NewCouponsNotice::listHeight(int count)
{
    return count > 3 ? kCouponListMaxHeight : kCouponRowHeight * count;
}

QCoro::Task<void> NewCouponsNotice::show(UserService &users, AppAlertDialog &alerts, Router &router)
{
    const QPointer<AppAlertDialog> dialogs(&alerts);
    const QPointer<Router> navigation(&router);
    const QList<Coupon> fresh = co_await users.checkCoupons();
    if (fresh.isEmpty() || !dialogs)
        co_return;

    QVariantList coupons;
    for (const Coupon &coupon : fresh)
        coupons << QVariant::fromValue(coupon);
    AlertOptions options;
    options.contentSource = kContentSource;
    options.contentProperties = {{QStringLiteral("coupons"), coupons},
                                 {QStringLiteral("listHeight"), listHeight(int(coupons.size()))}};
    options.padding = 14;
    options.okLabel = QStringLiteral("查看");
    options.cancelLabel = QStringLiteral("關閉");
    const std::optional<bool> answer = co_await dialogs->show(std::move(options));
    if (answer.value_or(false) && navigation)
        navigation->push(kCouponsRoute);
}
