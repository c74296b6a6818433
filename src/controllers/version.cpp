#include "controllers/version.h"

#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "controllers/installer_download.h"
#include "dududur/http_client.h"
#include "platform/url_launcher.h"
#include "rpc/jrpc_error.h"
#include "rpc/system_proxy.h"
#include "util/detached.h"
#include "util/messenger.h"
#include "util/network_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

InstallerClaims claimsOf(const QVariantMap &release)
{
    return {release.value(QStringLiteral("sha256")).toString(), release.value(QStringLiteral("signature")).toString()};
}

bool isInstaller(const QVariantMap &release)
{
    return release.value(QStringLiteral("type")).toInt() == 1;
}

} // namespace

Version::Version(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

Version::~Version()
{
    if (m_token)
        m_token->cancel();
}

void Version::check(bool manual)
{
    detached(checkVersion(manual), "version check");
}

void Version::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void Version::forgetInstaller()
{
    if (!m_installer.isEmpty())
        QFile::remove(m_installer);
    m_installer.clear();
}

QCoro::Task<void> Version::checkVersion(bool manual)
{
    if (m_checking)
        co_return;
    forgetInstaller();
    setChecking(true);
    QPointer<Version> self(this);
    std::optional<QVariantMap> release;
    try {
        const SystemProxy proxy(m_deps.rpc);
        auto asking = proxy.checkVersion();
        release = co_await std::move(asking);
    } catch (const JrpcError &) {
        if (self) {
            setChecking(false);
            if (manual)
                m_deps.messenger.showServiceError();
        }
        co_return;
    } catch (const NetworkError &) {
        if (self) {
            setChecking(false);
            if (manual)
                m_deps.messenger.showWithUrl();
        }
        co_return;
    }
    if (!self)
        co_return;
    if (!release) {
        setChecking(false);
        if (manual)
            m_deps.messenger.show(kUpToDate);
        co_return;
    }

    const bool force = release->value(QStringLiteral("force")).toBool();
    AlertOptions options;
    options.title = kTitle + release->value(QStringLiteral("name")).toString();
    // Long notes scroll inside the alert.
    options.contentSource = kNotesSource;
    options.contentProperties = {{QStringLiteral("text"), release->value(QStringLiteral("notes")).toString()}};
    options.dismissible = !force;
    options.okLabel = isInstaller(*release) ? kUpgrade : kGo;
    options.cancelLabel = force ? kQuit : AppAlertDialog::kCancel;
    options.onOk = [self, release = *release] {
        if (self)
            self->confirm(release);
    };
    if (force) {
        options.onCancel = [terminate = m_deps.terminate] {
            if (terminate)
                terminate();
        };
    }
    auto shown = m_deps.alerts.show(options);
    co_await std::move(shown);
    if (self)
        setChecking(false);
}

void Version::confirm(const QVariantMap &release)
{
    if (!isInstaller(release)) {
        m_deps.openUrl(release.value(QStringLiteral("uri")).toString());
        return;
    }
    if (!m_installer.isEmpty() && openVerified(m_installer, claimsOf(release)))
        return;
    forgetInstaller(); // gone or no longer the file that was checked: fetch it again
    detached(download(release), "installer download");
}

bool Version::openVerified(const QString &path, const InstallerClaims &claims)
{
    if (!QFileInfo::exists(path) || !m_deps.verifier || !m_deps.verifier->verify(path, claims))
        return false;
    return m_deps.launcher.launch(QUrl::fromLocalFile(path));
}

QString Version::targetPath()
{
    if (!m_dir) {
        // A fresh private directory: a fixed name in the shared temporary directory could be
        // planted by another local user.
        const QString root = m_deps.tempRoot.isEmpty() ? QDir::tempPath() : m_deps.tempRoot;
        auto dir = std::make_unique<QTemporaryDir>(QDir(root).filePath(QStringLiteral("kivo-update-XXXXXX")));
        if (!dir->isValid())
            return {};
        dir->setAutoRemove(false); // the system's installer may still read the file after we end
        m_dir = std::move(dir);
    }
    return m_dir->filePath(kFileName);
}

QCoro::Task<void> Version::download(QVariantMap release)
{
    if (m_downloading)
        co_return;
    m_downloading = true;
    QPointer<Version> self(this);
    Router &router = m_deps.router;
    QPointer<InstallerDownload> state = new InstallerDownload(this);
    const int uid = router.pushDialog({}, kProgressSource, {{QStringLiteral("download"), QVariant::fromValue(state.data())}});
    auto token = HttpCancelToken::create();
    m_token = token;
    connect(state, &InstallerDownload::pressed, state, [&router, uid, token, state] {
        if (state->state() == InstallerDownload::State::Running)
            token->cancel();
        router.closeDialog(uid);
        if (state->state() != InstallerDownload::State::Running)
            state->deleteLater();
    });

    const QUrl uri(release.value(QStringLiteral("uri")).toString());
    const QString path = targetPath();
    bool tooLarge = false;
    bool received = false;
    if (uri.scheme() == QStringLiteral("https") && !path.isEmpty()) {
        try {
            const std::shared_ptr<HttpClient> client = m_deps.makeClient();
            HttpRequest request;
            request.cancelToken = token;
            HttpProgress onProgress = [state, token, &tooLarge](qint64 bytes, qint64 total) {
                if (bytes > kMaxBytes || total > kMaxBytes) {
                    tooLarge = true;
                    token->cancel(QStringLiteral("too large"));
                } else if (state) {
                    state->progress(bytes, total);
                }
            };
            auto fetching = client->download(uri.toString(), path, onProgress, request);
            const HttpResponse response = co_await std::move(fetching);
            received = response.isSuccess();
        } catch (...) {
            received = false;
        }
    }
    if (!self) {
        QFile::remove(path);
        co_return;
    }
    m_downloading = false;
    m_token.reset();
    if (token->isCancelled() && !tooLarge) { // the user's cancel: the dialog is already gone
        QFile::remove(path);
        if (state)
            state->deleteLater();
        co_return;
    }
    if (received && openVerified(path, claimsOf(release))) {
        m_installer = path;
        if (state)
            state->finish(InstallerDownload::State::Done);
        router.closeDialog(uid);
        if (state)
            state->deleteLater();
        co_return;
    }
    QFile::remove(path); // never left behind unchecked
    if (state)
        state->finish(InstallerDownload::State::Failed);
}
