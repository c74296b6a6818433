#include "controllers/coupon_announcement.h"

#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "services/user_service.h"

#include <QPointer>

namespace CouponAnnouncement {

QCoro::Task<void> run(UserService &users, AppAlertDialog &alerts, Router &router)
{
    // The window's dialogs and navigation may be gone when the answer comes.
    const QPointer<AppAlertDialog> dialogs(&alerts);
    const QPointer<Router> navigation(&router);
    auto checking = users.checkCoupons();
    const QList<Coupon> coupons = co_await std::move(checking);
    if (coupons.isEmpty() || !dialogs)
        co_return;

    QVariantList shown;
    for (const Coupon &coupon : coupons)
        shown << QVariant::fromValue(coupon);
    AlertOptions options;
    options.contentSource = kListSource;
    options.contentProperties = {{QStringLiteral("coupons"), shown}};
    options.padding = 14;
    options.okLabel = QStringLiteral("查看");
    options.cancelLabel = QStringLiteral("關閉");
    auto asking = dialogs->show(std::move(options));
    const std::optional<bool> answer = co_await std::move(asking);
    if (answer.value_or(false) && navigation)
        navigation->push(kCouponsRoute);
}

} // namespace CouponAnnouncement
