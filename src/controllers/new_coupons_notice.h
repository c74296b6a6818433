#pragma once
#include <QCoroTask>
#include <QString>
#include <QUrl>

class AppAlertDialog;
class Router;
class UserService;

// The home screen's notice of coupons that arrived since the last one announced.
namespace NewCouponsNotice {
inline const QUrl kContentSource{QStringLiteral("qrc:/qml/pages/widget/NewCouponList.qml")};
inline const QString kCouponsRoute = QStringLiteral("/personal/coupons");

// Height of the new-coupon list: 92 per coupon, two and a half cards from 4 on.
int listHeight(int count);

// Shows the new coupons, if any; "查看" opens the coupons screen.
QCoro::Task<void> show(UserService &users, AppAlertDialog &alerts, Router &router);
} // namespace NewCouponsNotice
