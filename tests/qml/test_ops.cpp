#include "test_ops.h"

#include "controllers/installer_download.h"

#include "coupons_stage.h"
#include "diagnose_stage.h"
#include "stand_in_screens.h"
#include "support_stage.h"

#include "app/pending_value.h"
#include "controllers/banner_feed.h"
#include "controllers/coupons_controller.h"
#include "controllers/nodes_controller.h"
#include "controllers/orders_controller.h"
#include "controllers/pay_controller.h"
#include "controllers/plans_controller.h"
#include "payment_stage.h"
#include "controllers/user_plans_controller.h"
#include "user_plans_stage.h"
#include "rpc/jrpc_error.h"
#include "util/network_error.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QQmlEngine>
#include <stdexcept>

// Defined by the KivoTest module's generated type registration.
void qml_register_types_KivoTest();

void TestOps::provide(TestOps *ops)
{
    // Naming the registration keeps the linker from dropping it out of the static library.
    static const auto module = &qml_register_types_KivoTest;
    Q_UNUSED(module);
    QmlSingleton<TestOps>::provide(ops);
}

TestOps::TestOps(QObject *parent) : QObject(parent), m_screens(std::make_unique<StandInScreens>()) {}

TestOps::~TestOps() = default;

QVariantMap TestOps::connectScreen(const QJSValue &options)
{
    return m_screens->connectScreen(options.toVariant().toMap());
}

NodesController *TestOps::nodesScreen(const QJSValue &groups, const QJSValue &current, int answerDelayMs)
{
    return m_screens->nodesScreen(groups.toVariant().toList(), current.toVariant().toMap(), answerDelayMs);
}

QVariantMap TestOps::settingsScreen(const QJSValue &options)
{
    return m_screens->settingsScreen(options.toVariant().toMap());
}

SocksPortController *TestOps::socksPortScreen(const QJSValue &options)
{
    return m_screens->socksPortScreen(options.toVariant().toMap());
}

void TestOps::release()
{
    m_screens = std::make_unique<StandInScreens>();
}

PendingValue *TestOps::running()
{
    return new PendingValue(this);
}

PendingValue *TestOps::resolved(const QVariant &value)
{
    auto *p = new PendingValue(this);
    p->resolve(value);
    return p;
}

QObject *TestOps::installerDownload(QObject *owner, int state, qint64 received, qint64 total)
{
    auto *download = new InstallerDownload(owner ? owner : this);
    download->progress(received, total);
    if (state != 0)
        download->finish(state == 1 ? InstallerDownload::State::Done : InstallerDownload::State::Failed);
    return download;
}

PendingValue *TestOps::empty()
{
    auto *p = new PendingValue(this);
    p->resolveEmpty();
    return p;
}

PendingValue *TestOps::failed(const QString &kind)
{
    auto *p = new PendingValue(this);
    if (kind == QLatin1String("network"))
        p->reject(std::make_exception_ptr(NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused"))));
    else if (kind == QLatin1String("expired"))
        p->reject(std::make_exception_ptr(JrpcError(JrpcError::kSessionExpired)));
    else if (kind == QLatin1String("service"))
        p->reject(std::make_exception_ptr(JrpcError(-500)));
    else
        p->reject(std::make_exception_ptr(std::runtime_error("other")));
    return p;
}

BannerFeed *TestOps::bannerFeed(QObject *owner, int intervalMs)
{
    auto *feed = new BannerFeed(
        [this]() -> QCoro::Task<QVariantList> {
            ++m_bannerFetches;
            emit bannerFetchesChanged();
            co_return QVariantList(m_banners); // a copy: co_return moves from lvalues
        },
        std::chrono::milliseconds(intervalMs), owner);
    QQmlEngine::setObjectOwnership(feed, QQmlEngine::CppOwnership);
    return feed;
}

void TestOps::compose(QObject *input, const QString &preedit, const QString &commit)
{
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(input, &event);
}

QObject *TestOps::couponsController(QObject *owner, const QVariantList &coupons)
{
    auto *stage = new CouponsStage(coupons, owner);
    QQmlEngine::setObjectOwnership(stage->controller(), QQmlEngine::CppOwnership);
    return stage->controller();
}

QObject *TestOps::plansController(QObject *owner, const QVariantMap &fixture)
{
    if (!m_ui)
        qFatal("TestOps: no window to show the plans controller's dialogs in");
    auto *stage = new PlansStage(*m_ui, fixture, owner);
    QQmlEngine::setObjectOwnership(stage->controller(), QQmlEngine::CppOwnership);
    return stage->controller();
}

QObject *TestOps::payController(QObject *owner, const QVariantMap &args, const QVariantMap &fixture)
{
    if (!m_ui)
        qFatal("TestOps: no window to show the payment controller's dialogs in");
    PayController *pay = (new PaymentStage(*m_ui, fixture, owner))->pay(args);
    QQmlEngine::setObjectOwnership(pay, QQmlEngine::CppOwnership);
    return pay;
}

QObject *TestOps::ordersController(QObject *owner, const QVariantMap &fixture)
{
    if (!m_ui)
        qFatal("TestOps: no window to show the orders controller's dialogs in");
    OrdersController *orders = (new PaymentStage(*m_ui, fixture, owner))->orders();
    QQmlEngine::setObjectOwnership(orders, QQmlEngine::CppOwnership);
    return orders;
}

QObject *TestOps::diagnoseStage(QObject *owner, const QJSValue &fixture)
{
    auto *stage = new DiagnoseStage(fixture.toVariant().toMap(), owner);
    QQmlEngine::setObjectOwnership(stage, QQmlEngine::CppOwnership);
    return stage;
}

QObject *TestOps::supportStage(QObject *owner, const QJSValue &fixture)
{
    auto *stage = new SupportStage(fixture.toVariant().toMap(), owner);
    QQmlEngine::setObjectOwnership(stage, QQmlEngine::CppOwnership);
    return stage;
}

QObject *TestOps::userPlansController(QObject *owner, const QVariantMap &fixture)
{
    if (!m_ui)
        qFatal("TestOps: no window to show the user plans controller's dialogs in");
    UserPlansController *plans = (new UserPlansStage(*m_ui, fixture, owner))->controller();
    QQmlEngine::setObjectOwnership(plans, QQmlEngine::CppOwnership);
    return plans;
}

QObject *TestOps::rewardsStage(QObject *owner, const QVariantMap &fixture)
{
    if (!m_ui)
        qFatal("TestOps: no window to show the reward controllers' dialogs in");
    auto *stage = new RewardsStage({m_ui->router, m_ui->alerts, m_ui->messenger}, fixture, owner);
    QQmlEngine::setObjectOwnership(stage, QQmlEngine::CppOwnership);
    return stage;
}
