#pragma once
#include "controllers/version_check.h"
#include "platform/installer_verifier.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppAlertDialog;
class HttpCancelToken;
class HttpClient;
class InstallerDownload;
class Messenger;
class Router;
class UrlLauncher;
struct KivoRpcContext;

// Asks the server for a newer release and offers it: an installer is downloaded, verified and
// handed to the system's handler; any other release opens its page. Nothing downloaded is
// opened unless the verifier accepts it, each time it is opened.
class Version : public QObject, public VersionCheck
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
public:
    static inline const QString kUpToDate = QStringLiteral("當前已經是最新版本");
    static inline const QString kTitle = QStringLiteral("新版本可用 v");
    static inline const QString kUpgrade = QStringLiteral("升級");
    static inline const QString kGo = QStringLiteral("前往");
    static inline const QString kQuit = QStringLiteral("結束應用程式");
    static inline const QUrl kProgressSource{QStringLiteral("qrc:/qml/widget/UpdateProgressDialog.qml")};
    static inline const QUrl kNotesSource{QStringLiteral("qrc:/qml/widget/UpdateNotes.qml")};
    static constexpr qint64 kMaxBytes = qint64(1) << 30;
#ifdef Q_OS_WIN
    static inline const QString kFileName = QStringLiteral("app.exe");
#else
    static inline const QString kFileName = QStringLiteral("app.deb");
#endif

    struct Deps
    {
        const KivoRpcContext &rpc;
        Messenger &messenger;
        AppAlertDialog &alerts;
        Router &router;
        UrlLauncher &launcher;
        std::function<bool(const QString &)> openUrl;
        std::shared_ptr<const InstallerVerifier> verifier;
        std::function<std::shared_ptr<HttpClient>()> makeClient; // fresh, with the secure transport
        std::function<void()> terminate;                         // ends the program the normal way
        QString tempRoot;                                        // empty: the system's
    };

    explicit Version(Deps deps, QObject *parent = nullptr);
    // A download still running stops with its checker.
    ~Version() override;

    bool checking() const { return m_checking; }
    QString installer() const { return m_installer; }

    QCoro::Task<void> checkVersion(bool manual = false) override;
    Q_INVOKABLE void check(bool manual);

signals:
    void checkingChanged();

private:
    void setChecking(bool checking);
    void forgetInstaller();
    void confirm(const QVariantMap &release);
    QCoro::Task<void> download(QVariantMap release);
    QString targetPath();
    // Verified again before every opening: the file may have changed since.
    bool openVerified(const QString &path, const InstallerClaims &claims);

    Deps m_deps;
    bool m_checking = false;
    bool m_downloading = false;
    QString m_installer;
    std::shared_ptr<HttpCancelToken> m_token; // of the running download
    std::unique_ptr<QTemporaryDir> m_dir; // private (0700) and made once per checker
};
