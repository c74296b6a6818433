#include "controllers/network_test_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/home_controller.h"
#include "controllers/network_test_grades.h"
#include "controllers/node_access.h"
#include "dududur/http_client.h"
#include "models/profile.h"
#include "platform/icmp_pinger.h"
#include "proxy/http_proxy.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/detached.h"
#include "util/logger.h"
#include "util/net.h"

#include "build_config.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <stdexcept>

using namespace NetworkTestGrades;

namespace {
// Echo latencies above these (ms) grade fair: the domestic host and the node, then the node's
// own echo through the international path.
constexpr double kFairEchoMs = 200;
constexpr double kFairNodeEchoMs = 400;

std::chrono::milliseconds left(const QDeadlineTimer &deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
}
} // namespace

NetworkTestController::NetworkTestController(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_results(kSteps, notMeasured), m_details(kSteps)
{
    connect(&m_deps.nodes, &NodeService::currentChanged, this, [this] {
        emit nodeChanged();
        emit buttonChanged();
    });
}

NetworkTestController::~NetworkTestController() = default;

NetworkTestController *NetworkTestController::create(ServiceRegistry &registry)
{
    const auto found =
        registry.findAll<Api, NoticeMessenger, AppAlertDialog, AppInfo, SessionService, NodeService, VpnService>();
    if (!found)
        return nullptr;
    auto &[api, messenger, alerts, appInfo, session, nodes, vpn] = *found;
    return new NetworkTestController({
        .rpc = controllerRpc(appInfo, session),
        .vpn = vpn,
        .nodes = nodes,
        .api = api,
        .messenger = messenger,
        .alerts = alerts,
        .router = api.router(),
        .icmp = IcmpPinger::create(),
        .configuredTargets =
            [&registry] {
                const HomeController *home = registry.find<HomeController>();
                    return home ? home->networkTestTargets() : QStringList();
            },
    });
}

void NetworkTestController::onInit()
{
#ifdef Q_OS_WIN
    m_tempFilePath = QDir(QDir::tempPath()).filePath(kTempFileName); // the user's own %TEMP%
#else
    // The system directory is shared by every user: the file goes into a private one (0700) in it.
    m_tempDir.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("kivo-test-XXXXXX")));
    if (m_tempDir->isValid())
        m_tempFilePath = m_tempDir->filePath(kTempFileName);
    else
        qCWarning(lcApp) << "network_test: no private temporary directory:" << m_tempDir->errorString();
#endif
    const QStringList configured = m_deps.configuredTargets ? m_deps.configuredTargets() : QStringList();
    if (configured.size() >= 3)
        m_targets = configured.mid(0, 3);
    else
        m_targets = {QString::fromUtf8(BuildConfig::netTestPingHost), QString::fromUtf8(BuildConfig::netTestDomesticUrl),
                     QString::fromUtf8(BuildConfig::netTestIntlUrl)};
}

void NetworkTestController::onClose()
{
    detached(cancelTest(), "network test cancellation");
}

QCoro::Task<void> NetworkTestController::woundDown()
{
    if (busy())
        co_await qCoro(this, &NetworkTestController::settled);
}

QString NetworkTestController::statusText() const
{
    switch (m_state) {
    case running:
        return QStringLiteral("正在檢測..");
    case finished:
        return QStringLiteral("檢測已完成");
    case cancelling:
        return QStringLiteral("正在取消..");
    case cancelled:
        return QStringLiteral("檢測已取消");
    case failed:
        return QStringLiteral("檢測未通過");
    default:
        return QStringLiteral("檢測未開始");
    }
}

bool NetworkTestController::nodeChosen() const
{
    return m_deps.nodes.current().id >= 1;
}

QString NetworkTestController::nodeLine() const
{
    const Node node = m_deps.nodes.current();
    const bool highSpeed = node.type == 2 || node.type == 3;
    return QStringLiteral("當前線路：") + node.name + (highSpeed ? QStringLiteral(" [高速]") : QString());
}

QString NetworkTestController::buttonLabel() const
{
    if (!nodeChosen())
        return QStringLiteral("請選擇線路");
    switch (m_state) {
    case idle:
        return QStringLiteral("開始檢測");
    case running:
        return QStringLiteral("取消檢測");
    case cancelling:
        return QString();
    default:
        return QStringLiteral("重新檢測");
    }
}

void NetworkTestController::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
    emit buttonChanged();
}

void NetworkTestController::setResult(int slot, int grade)
{
    m_results[slot] = grade;
    emit resultsChanged();
}

void NetworkTestController::append(const QString &line)
{
    m_log += line;
}

void NetworkTestController::report(int slot, const QString &title, const QString &value)
{
    append(logLine(title, value));
    m_details[slot] = value;
    emit resultsChanged();
}

void NetworkTestController::setActiveStep(int step)
{
    if (step == m_activeStep)
        return;
    m_activeStep = step;
    emit activeStepChanged();
}

void NetworkTestController::settle()
{
    if (!busy())
        emit settled();
}

QCoro::QmlTask NetworkTestController::pressButton()
{
    return press();
}

QCoro::QmlTask NetworkTestController::prepareToLeave()
{
    return cancelTest();
}

void NetworkTestController::openHelp()
{
    m_deps.router.pushDialog(kHelpTitle, kHelpSource, {});
}

QCoro::Task<void> NetworkTestController::press()
{
    if (!nodeChosen())
        m_deps.router.push(kNodesRoute);
    else if (m_state == running)
        co_await cancelTest();
    else if (m_state != cancelling)
        co_await startTest();
}

QCoro::Task<void> NetworkTestController::startTest()
{
    // One run, or one question about the connection, at a time.
    if (m_starting || m_running || !nodeChosen())
        co_return;
    m_starting = true;
    const auto done = qScopeGuard([this] {
        m_starting = false;
        settle();
    });
    auto asking = takeDownConnection();
    if (!co_await std::move(asking) || m_state == cancelling)
        co_return;
    auto running = run();
    co_await std::move(running);
}

QCoro::Task<bool> NetworkTestController::takeDownConnection()
{
    // A connection still coming up or going down would survive a disconnect and refuse the
    // test's own connection.
    auto settling = waitForSettledConnection();
    co_await std::move(settling);
    if (m_deps.vpn.state() == ProxyState::disconnected)
        co_return true;
    AlertOptions question;
    question.title = kDisconnectTitle;
    question.content = kDisconnectText;
    question.okLabel = kDisconnectLabel;
    question.cancelLabel = kKeepLabel;
    auto asking = m_deps.alerts.show(std::move(question));
    if (co_await std::move(asking) != std::optional(true))
        co_return false;
    auto stopping = m_deps.vpn.disconnect();
    co_await std::move(stopping);
    co_return true;
}

QCoro::Task<void> NetworkTestController::waitForSettledConnection()
{
    VpnService &vpn = m_deps.vpn;
    const QDeadlineTimer deadline(m_deps.timing.settleLimit);
    while ((vpn.state() == ProxyState::connecting || vpn.state() == ProxyState::disconnecting) && left(deadline).count() > 0)
        co_await qCoro(&vpn, &VpnService::stateChanged, left(deadline));
}

QCoro::Task<void> NetworkTestController::run()
{
    m_running = true;
    m_cancelToken.reset();
    m_log.clear();
    m_results = QList<int>(kSteps, notMeasured);
    m_details.fill(QString(), kSteps);
    emit resultsChanged();
    setState(running);

    setActiveStep(0);
    auto pinging = icmpPing(m_targets.value(0));
    const Echoes domestic = co_await std::move(pinging);
    report(0, QStringLiteral("本地網路"), echoValue(domestic));
    if (m_state == running)
        setResult(0, echoGrade(domestic, kFairEchoMs));

    if (!stopped()) {
        setActiveStep(1);
        auto fetching = download(m_targets.value(1));
        const Download fetched = co_await std::move(fetching);
        if (m_state == running) {
            const double kbPerSecond = speed(fetched.bytes, fetched.elapsedMs);
            report(1, QStringLiteral("本地網速"), speedValue(fetched.elapsedMs, kbPerSecond));
            setResult(1, speedGrade(kbPerSecond, 100, 4000));
        }
    }

    if (!stopped()) {
        setActiveStep(2);
        try {
            auto checking = nodeSteps();
            co_await std::move(checking);
        } catch (const std::exception &failure) {
            qCCritical(lcApp).noquote() << "network_test Connect error:" << failure.what();
            if (m_state == running) {
                report(2, QStringLiteral("線路連線"), QStringLiteral("異常"));
                setResult(2, poor);
                setState(failed);
            }
        }
    }

    setActiveStep(-1);
    if (m_deps.vpn.state() != ProxyState::disconnected) {
        if (Proxy *mode = m_deps.vpn.httpProxy()) {
            auto stopping = mode->disconnect();
            co_await std::move(stopping);
        }
    }
    m_cancelToken.reset();
    deleteTempFile();
    if (m_state > 0)
        setState(finished);
    if (!m_log.isEmpty())
        qCInfo(lcApp).noquote() << m_log;
    m_running = false;
    emit runCompleted();
}

// The node's check, connection, echo and international download. A failure ends them; the run
// then reads as not passed.
QCoro::Task<void> NetworkTestController::nodeSteps()
{
    auto acquiring = NodeAccessRequest::acquire(m_deps.api, m_deps.rpc, m_deps.messenger, m_deps.nodes.current(), this);
    const std::optional<NodeAccess> access = co_await std::move(acquiring);
    const QString uri = access ? access->uri : QString();
    m_allowPing = access ? access->allowPing : true;
    if (stopped())
        co_return;
    if (uri.isEmpty()) {
        report(2, QStringLiteral("線路連線"), QStringLiteral("失敗"));
        setResult(2, poor);
        setState(failed);
        co_return;
    }

    const std::optional<Profile> profile = Profile::parse(uri);
    if (!m_allowPing) {
        setResult(2, good);
    } else if (!profile) {
        if (m_state == running) {
            // As the log has always read: no line break after it.
            append(QStringLiteral("線路狀態: 解析錯誤"));
            m_details[2] = QStringLiteral("解析錯誤");
            setResult(2, poor);
        }
    } else {
        auto pinging = icmpPing(profile->server());
        const Echoes node = co_await std::move(pinging);
        report(2, QStringLiteral("線路狀態"), echoValue(node));
        if (m_state == running)
            setResult(2, echoGrade(node, kFairEchoMs));
    }
    if (m_results[2] <= poor)
        throw std::runtime_error("ping node error");

    if (stopped())
        co_return;
    Proxy *mode = m_deps.vpn.httpProxy();
    if (!mode)
        throw std::runtime_error("no system-proxy connection");
    // A refused preparation or connection fails the run: without it nothing below is measured.
    auto preparing = mode->prepare();
    if (!co_await std::move(preparing)) {
        if (m_state == running)
            throw std::runtime_error("prepare failed");
        co_return;
    }
    if (stopped())
        co_return;
    auto connecting = mode->connect(uri, ProxyMode::all);
    if (!co_await std::move(connecting)) {
        if (m_state == running)
            throw std::runtime_error("connect failed");
        co_return;
    }
    for (int check = 0; check < m_deps.timing.connectChecks && !stopped(); ++check) {
        if (m_deps.vpn.state() == ProxyState::connected)
            break;
        QTimer pause;
        pause.start(m_deps.timing.connectCheckInterval);
        co_await pause;
    }
    if (stopped())
        co_return;
    if (m_deps.vpn.state() != ProxyState::connected)
        throw std::runtime_error("connect timeout");
    report(2, QStringLiteral("線路連線"), QStringLiteral("成功"));
    setActiveStep(3);

    if (!profile) {
        if (m_state == running) {
            append(QStringLiteral("國際網路: 解析錯誤"));
            m_details[3] = QStringLiteral("解析錯誤");
            setResult(3, poor);
        }
    } else {
        auto echoing = nodeEcho(profile->server(), quint16(profile->port().toUInt()));
        const Echoes echoes = co_await std::move(echoing);
        report(3, QStringLiteral("國際網路"), echoValue(echoes));
        if (m_state == running)
            setResult(3, echoGrade(echoes, kFairNodeEchoMs));
    }

    if (stopped())
        co_return;
    setActiveStep(4);
    auto fetching = download(m_targets.value(2));
    const Download fetched = co_await std::move(fetching);
    if (m_state == running) {
        const double kbPerSecond = speed(fetched.bytes, fetched.elapsedMs);
        report(4, QStringLiteral("國際網速"), speedValue(fetched.elapsedMs, kbPerSecond));
        setResult(4, speedGrade(kbPerSecond, 50, 2000));
    }
}

QCoro::Task<Echoes> NetworkTestController::icmpPing(QString host)
{
    const std::shared_ptr<IcmpPinger> pinger = m_deps.icmp;
    Echoes echoes;
    for (int attempt = 0; attempt < Echoes::kAttempts; ++attempt) {
        try {
            auto echoing = pinger->echo(host);
            if (const std::optional<qint64> roundTripUs = co_await std::move(echoing))
                echoes.add(*roundTripUs / 1000);
        } catch (const std::exception &error) {
            qCWarning(lcApp).noquote() << "network_test _ping[" + host + "] error:" << error.what();
        }
        if (stopped())
            break;
    }
    co_return echoes;
}

QCoro::Task<Echoes> NetworkTestController::nodeEcho(QString host, quint16 port)
{
    const std::chrono::milliseconds timeout = m_deps.timing.echoTimeout;
    const QString anySource; // named: brace temporaries in a co_await call are destroyed twice
    Echoes echoes;
    for (int attempt = 0; attempt < Echoes::kAttempts && !stopped(); ++attempt) {
        // The echo's own limit (2 s) would let ten of them run past the bound of the test.
        auto echoing = Net::ping(host, port, timeout, anySource, timeout);
        // 0 is an answer within 2 ms, not a lost echo.
        if (const int ms = co_await std::move(echoing); ms >= 0)
            echoes.add(ms);
    }
    co_return echoes;
}

QCoro::Task<NetworkTestController::Download> NetworkTestController::download(QString url)
{
    HttpOptions options;
    options.connectTimeout = m_deps.timing.connectTimeout;
    options.receiveTimeout = m_deps.timing.receiveTimeout;
    // Through the node only while connected. The client is closed after this one download, so
    // no connection of it idles on the proxy.
    const auto *mode = dynamic_cast<const HttpProxy *>(m_deps.vpn.httpProxy());
    if (m_deps.vpn.state() == ProxyState::connected && mode && mode->httpPort() > 0)
        options.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(mode->httpPort()));
    const std::shared_ptr<HttpClient> client = HttpClient::create(options);
    if (!m_cancelToken || m_cancelToken->isCancelled())
        m_cancelToken = HttpCancelToken::create();
    const std::shared_ptr<HttpCancelToken> token = m_cancelToken;

    Download result;
    const HttpProgress onProgress = [&result](qint64 received, qint64) { result.bytes = received; };
    HttpRequest request;
    request.cancelToken = token;
    // Cut off by the clock, not by the next piece: a stalled download sends no more pieces.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, token.get(), [token] { token->cancel(QStringLiteral("time limit")); });
    QElapsedTimer stopwatch;
    stopwatch.start();
    limit.start(m_deps.timing.downloadLimit);
    try {
        auto fetching = client->download(url, m_tempFilePath, onProgress, request);
        const HttpResponse response = co_await std::move(fetching);
        if (!response.isSuccess())
            qCWarning(lcApp).noquote() << "network_test _download[" + url + "] error: HTTP" << response.statusCode;
    } catch (const std::exception &error) {
        qCWarning(lcApp).noquote() << "network_test _download[" + url + "] error:" << error.what();
    }
    result.elapsedMs = stopwatch.elapsed();
    limit.stop();
    client->close();
    deleteTempFile();
    co_return result;
}

void NetworkTestController::deleteTempFile()
{
    if (m_tempFilePath.isEmpty() || !QFile::exists(m_tempFilePath))
        return;
    QFile file(m_tempFilePath);
    if (!file.remove())
        qCWarning(lcApp).noquote() << "network_test _deleteFile[" + m_tempFilePath + "] error:" << file.errorString();
}

QCoro::Task<void> NetworkTestController::cancelTest()
{
    if (m_state == cancelling) { // another cancellation is winding down: wait for it
        if (m_winding)
            co_await qCoro(this, &NetworkTestController::settled);
        co_return;
    }
    if (m_state != running)
        co_return;
    m_winding = true;
    const auto done = qScopeGuard([this] {
        m_winding = false;
        settle();
    });
    setState(cancelling);
    QTimer minimum;
    minimum.setSingleShot(true);
    minimum.start(m_deps.timing.cancelMinimum);
    if (m_cancelToken)
        m_cancelToken->cancel();
    if (m_running)
        co_await qCoro(this, &NetworkTestController::runCompleted);
    if (minimum.isActive())
        co_await qCoro(&minimum, &QTimer::timeout);
    setState(cancelled);
}
