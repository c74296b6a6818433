#include "controllers/diagnose_controller.h"

#include "controllers/controller_context.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/http_client.h"
#include "rpc/jrpc_error.h"
#include "rpc/kivo_dio.h"
#include "rpc/system_proxy.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "build_config.h"
#include "util/detached.h"
#include "util/logger.h"
#include "util/network_error.h"
#include "util/setting_keys.h"
#include "util/url.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

namespace {
constexpr std::chrono::milliseconds kPageTimeout{5000};
constexpr int kPageRedirects = 5;

bool userCancel(const NetworkError &error)
{
    return error.kind() == NetworkError::Kind::Cancelled && error.message() == DiagnoseController::kUserCancel;
}

std::chrono::milliseconds left(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// The test website through a plain client: 5-second time-outs, at most five redirects.
DiagnoseController::Steps buildSteps(const KivoRpcContext &rpc, KivoDio *dio)
{
    const QUrl page(QString::fromUtf8(BuildConfig::diagnoseUrl));
    auto overseas = std::make_shared<DNS>(Cache::instance(), nullptr, true, false);
    auto mainland = std::make_shared<DNS>(Cache::instance(), nullptr, false, true);
    DiagnoseController::Steps steps;
    steps.fetchPage = DiagnoseController::pageFetch(page);
    steps.resolve = [overseas, mainland, host = page.host()](bool international) -> QCoro::Task<std::optional<QString>> {
        const std::shared_ptr<DNS> dns = international ? overseas : mainland;
        auto lookup = dns->lookupAsync(host, false);
        co_return co_await std::move(lookup);
    };
    steps.probe = [&rpc](qint64 test, std::shared_ptr<HttpCancelToken> token) -> QCoro::Task<void> {
        auto probing = SystemProxy(rpc).probe(test, std::move(token));
        co_await std::move(probing);
    };
    DiagnoseController::useTransport(steps, dio);
    return steps;
}
} // namespace

std::function<QCoro::Task<int>(std::shared_ptr<HttpCancelToken>)> DiagnoseController::pageFetch(const QUrl &page)
{
    auto client = HttpClient::create({.connectTimeout = kPageTimeout, .sendTimeout = kPageTimeout, .receiveTimeout = kPageTimeout});
    return [client, page](std::shared_ptr<HttpCancelToken> token) -> QCoro::Task<int> {
        HttpRequest request;
        request.url = page;
        request.cancelToken = std::move(token);
        request.maxRedirects = kPageRedirects;
        auto fetching = client->fetch(std::move(request));
        const HttpResponse response = co_await std::move(fetching);
        co_return response.statusCode;
    };
}

void DiagnoseController::useTransport(Steps &steps, KivoDio *dio)
{
    auto saved = std::make_shared<KivoDio::Remote>();
    const QPointer<KivoDio> transport(dio);
    steps.resetTransport = [transport, saved]() -> QCoro::Task<void> {
        if (!transport)
            co_return;
        *saved = transport->remote();
        auto reset = transport->reset();
        co_await std::move(reset);
    };
    steps.restoreTransport = [transport, saved]() -> QCoro::Task<void> {
        if (!transport || (saved->apis.isEmpty() && !saved->secureUrl))
            co_return;
        auto update = transport->updateApis(saved->apis, saved->secureUrl);
        co_await std::move(update);
    };
}

DiagnoseController::DiagnoseController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    SettingService &settings = m_deps.settings;
    m_officialUrl = settings.getString(SettingKeys::sttOfUrl).value_or(QString());
    m_email = settings.getString(SettingKeys::sttEmail).value_or(QString());
    m_groupUrl = settings.getCryptString(SettingKeys::sttGrUrl).value_or(QString());
}

DiagnoseController *DiagnoseController::create(const ControllerContext &context)
{
    return new DiagnoseController({.vpn = context.vpn,
                                   .settings = context.settings,
                                   .steps = buildSteps(context.rpc, KivoDio::instance())});
}

QString DiagnoseController::stateText() const
{
    switch (m_state) {
    case cancelled: return QStringLiteral("診斷已取消");
    case cancelling: return QStringLiteral("正在取消..");
    case running: return QStringLiteral("正在診斷..");
    case finished: return QStringLiteral("診斷已完成");
    default: return QStringLiteral("診斷未開始");
    }
}

QString DiagnoseController::buttonLabel() const
{
    switch (m_state) {
    case running: return QStringLiteral("取消診斷");
    case cancelling: return QStringLiteral("正在取消");
    case idle: return QStringLiteral("開始診斷");
    default: return QStringLiteral("重新診斷");
    }
}

QString DiagnoseController::mailLink() const
{
    return m_email.isEmpty() ? QString() : KivoUrl::mailtoUrl(m_email);
}

void DiagnoseController::press()
{
    if (m_state == running)
        detached(cancel(), "diagnosis cancel");
    else if (m_state != cancelling)
        detached(diagnose(), "diagnosis");
}

QCoro::QmlTask DiagnoseController::prepareToLeave()
{
    return _prepareToLeave();
}

QCoro::Task<void> DiagnoseController::_prepareToLeave()
{
    if (m_state != running)
        co_return;
    QPointer<DiagnoseController> self(this);
    const std::chrono::milliseconds leavePause = m_deps.timing.leavePause;
    auto cancelling = cancel();
    co_await std::move(cancelling);
    if (!self)
        co_return;
    auto waiting = pause(leavePause);
    co_await std::move(waiting);
}

void DiagnoseController::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void DiagnoseController::setResult(int step, int grade)
{
    m_results[step] = grade;
    emit resultsChanged();
}

QCoro::Task<void> DiagnoseController::pause(std::chrono::milliseconds ms) const
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QCoro::Task<void> DiagnoseController::stopConnection()
{
    // A connection still coming up would not stop on disconnect(): let it settle first.
    VpnService &vpn = m_deps.vpn;
    const QDeadlineTimer deadline(m_deps.timing.settleLimit);
    while ((vpn.state() == ProxyState::connecting || vpn.state() == ProxyState::disconnecting) && left(deadline).count() > 0)
        co_await qCoro(&vpn, &VpnService::stateChanged, left(deadline));
    if (vpn.state() != ProxyState::disconnected) {
        auto stopping = vpn.disconnect();
        co_await std::move(stopping);
    }
}

QCoro::Task<void> DiagnoseController::diagnose()
{
    if (m_state == running || m_state == cancelling)
        co_return;
    QPointer<DiagnoseController> self(this);
    // Runs are numbered: a cancelled run may still be waiting in a lookup when the next starts.
    const int run = ++m_run;
    m_results = QList<int>(kSteps, none);
    m_overseasAddress.clear();
    m_mainlandAddress.clear();
    emit resultsChanged();
    setState(running);

    auto stopping = stopConnection();
    co_await std::move(stopping);
    if (!self || !current(run))
        co_return;
    auto waiting = pause(m_deps.timing.pause);
    co_await std::move(waiting);
    if (!self || !current(run))
        co_return;

    auto local = localNetwork(run);
    co_await std::move(local);
    if (!self || !current(run) || m_results[0] == failed) {
        if (self && current(run))
            setState(finished);
        co_return;
    }
    auto names = nameResolution(run);
    co_await std::move(names);
    if (!self || !current(run))
        co_return;
    auto transfer = dataTransfer(run);
    co_await std::move(transfer);
    if (!self || !current(run))
        co_return;
    m_cancelToken.reset();
    setState(finished);
}

QCoro::Task<void> DiagnoseController::localNetwork(int run)
{
    QPointer<DiagnoseController> self(this);
    setResult(0, measuring);
    m_cancelToken = HttpCancelToken::create();
    int status = 0;
    try {
        auto fetching = m_deps.steps.fetchPage(m_cancelToken);
        status = co_await std::move(fetching);
    } catch (const NetworkError &e) {
        if (userCancel(e))
            co_return;
        qCCritical(lcApp).noquote() << "diagnose step 1 error: " + e.message();
    } catch (const std::exception &e) {
        qCCritical(lcApp).noquote() << "diagnose step 1 error: " << e.what();
    }
    if (!self || !current(run))
        co_return;
    if (status >= 200 && status < 300) {
        setResult(0, status == 200 ? passed : reserved);
        co_return;
    }
    if (status != 0)
        qCCritical(lcApp).noquote() << QStringLiteral("diagnose step 1 error: status %1").arg(status);
    setResult(0, failed);
}

QCoro::Task<void> DiagnoseController::nameResolution(int run)
{
    QPointer<DiagnoseController> self(this);
    setResult(1, measuring);
    try {
        auto lookup = m_deps.steps.resolve(true);
        const std::optional<QString> address = co_await std::move(lookup);
        if (self && address)
            m_overseasAddress = *address;
    } catch (const std::exception &e) {
        qCCritical(lcApp).noquote() << "diagnose step 2/1 error: " << e.what();
    }
    if (!self || !current(run))
        co_return;
    if (m_overseasAddress.isEmpty()) {
        auto waiting = pause(m_deps.timing.pause);
        co_await std::move(waiting);
        if (!self || !current(run))
            co_return;
        try {
            auto lookup = m_deps.steps.resolve(false);
            const std::optional<QString> address = co_await std::move(lookup);
            if (self && address)
                m_mainlandAddress = *address;
        } catch (const std::exception &e) {
            qCCritical(lcApp).noquote() << "diagnose step 2/2 error: " << e.what();
        }
        if (!self || !current(run))
            co_return;
    }
    setResult(1, !m_overseasAddress.isEmpty() ? passed : !m_mainlandAddress.isEmpty() ? reserved : failed);
}

QCoro::Task<void> DiagnoseController::dataTransfer(int run)
{
    QPointer<DiagnoseController> self(this);
    const Steps steps = m_deps.steps; // the run may outlive nothing else
    setResult(2, measuring);
    m_cancelToken = HttpCancelToken::create();
    try {
        auto first = steps.probe(1, m_cancelToken);
        co_await std::move(first);
        if (self && current(run))
            setResult(2, passed);
        co_return;
    } catch (const NetworkError &e) {
        if (userCancel(e))
            co_return;
        qCCritical(lcApp).noquote() << "diagnose step 3/1 transport error: " + e.message();
    } catch (const JrpcError &e) {
        qCCritical(lcApp).noquote() << "diagnose step 3/1 error: " << e.what();
        if (self && current(run))
            setResult(2, passed); // the back end answered: the path works
        co_return;
    } catch (const std::exception &e) {
        qCCritical(lcApp).noquote() << "diagnose step 3/1 error: " << e.what();
        if (self && current(run))
            setResult(2, failed);
        co_return;
    }

    // The chosen base URL may be the broken part: start the transport afresh and try again.
    if (steps.resetTransport) {
        auto reset = steps.resetTransport();
        co_await std::move(reset);
    }
    bool restore = true;
    int grade = failed;
    if (self && current(run)) {
        auto waiting = pause(m_deps.timing.pause);
        co_await std::move(waiting);
    }
    if (self && current(run)) {
        m_cancelToken = HttpCancelToken::create();
        try {
            auto second = steps.probe(2, m_cancelToken);
            co_await std::move(second);
            grade = reserved;
            restore = false;
        } catch (const NetworkError &e) {
            if (!userCancel(e))
                qCCritical(lcApp).noquote() << "diagnose step 3/2 error: " + e.message();
        } catch (const JrpcError &e) {
            qCCritical(lcApp).noquote() << "diagnose step 3/2 error: " << e.what();
            grade = reserved;
            restore = false;
        } catch (const std::exception &e) {
            qCCritical(lcApp).noquote() << "diagnose step 3/2 error: " << e.what();
        }
    }
    // Without an answer, the built-in list may be the blocked one: keep what worked before.
    if (restore && steps.restoreTransport) {
        auto restoring = steps.restoreTransport();
        co_await std::move(restoring);
    }
    if (self && current(run))
        setResult(2, grade);
}

QCoro::Task<void> DiagnoseController::cancel()
{
    if (m_state != running)
        co_return;
    QPointer<DiagnoseController> self(this);
    setState(cancelling);
    if (const std::shared_ptr<HttpCancelToken> token = std::exchange(m_cancelToken, nullptr))
        token->cancel(kUserCancel);
    auto waiting = pause(m_deps.timing.pause);
    co_await std::move(waiting);
    if (self && m_state == cancelling)
        setState(cancelled);
}
