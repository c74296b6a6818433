#pragma once
#include <QCoroTask>
#include <QString>
#include <QUrl>

class AppAlertDialog;
class Router;
class UserService;

// After the home screen's start-up load: the coupons that arrived since the last visit, shown in
// a dialog whose "查看" opens the coupons screen.
namespace CouponAnnouncement {
inline const QUrl kListSource{QStringLiteral("qrc:/qml/pages/widget/NewCouponList.qml")};
inline const QString kCouponsRoute = QStringLiteral("/personal/coupons");

QCoro::Task<void> run(UserService &users, AppAlertDialog &alerts, Router &router);
} // namespace CouponAnnouncement
