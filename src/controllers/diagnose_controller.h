#pragma once
#include <QCoroQmlTask>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <QtQml/qqmlregistration.h>

class HttpCancelToken;
class KivoDio;
struct ControllerContext;
class SettingService;
class VpnService;

// Behind the network diagnosis screen: three graded checks (the local network through a major
// website, name resolution through the overseas and the mainland resolvers, the back end through
// the API transport) and, when the back end cannot be reached, the operator's stored contacts.
class DiagnoseController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY stateChanged)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY stateChanged)
    Q_PROPERTY(QList<int> results READ results NOTIFY resultsChanged)
    Q_PROPERTY(QString officialUrl READ officialUrl CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString mailLink READ mailLink CONSTANT)
    Q_PROPERTY(QString groupUrl READ groupUrl CONSTANT)
public:
    enum State { idle = 0, running = 1, finished = 2, cancelling = -1, cancelled = -2 };
    Q_ENUM(State)
    enum Grade { none = 0, measuring = -1, passed = 1, reserved = 2, failed = 3 };
    Q_ENUM(Grade)
    static constexpr int kSteps = 3;
    static inline const QString kUserCancel = QStringLiteral("UserCancel");

    // The outside world of a run. Every call may throw; a cancelled token fails a request with
    // a NetworkError of kind Cancelled.
    struct Steps
    {
        // The test website's final status (redirects followed); a network failure throws.
        std::function<QCoro::Task<int>(std::shared_ptr<HttpCancelToken>)> fetchPage;
        // The test website's address through the overseas (or the mainland) resolvers, past their cache.
        std::function<QCoro::Task<std::optional<QString>>(bool overseas)> resolve;
        // The back end's support method with test = 1 or 2, network only.
        std::function<QCoro::Task<void>(qint64 test, std::shared_ptr<HttpCancelToken>)> probe;
        // Starts the API transport afresh; restore puts back what reset dropped.
        std::function<QCoro::Task<void>()> resetTransport;
        std::function<QCoro::Task<void>()> restoreTransport;
    };

    struct Timing
    {
        std::chrono::milliseconds pause{500};       // between steps, and before a cancel is over
        std::chrono::milliseconds leavePause{100};  // after a cancel, before the screen leaves
        std::chrono::milliseconds settleLimit{10'000}; // for a connection still coming up
    };

    struct Deps
    {
        VpnService &vpn;
        SettingService &settings;
        Steps steps;
        Timing timing;
    };

    explicit DiagnoseController(Deps deps, QObject *parent = nullptr);
    // The local-network check of a page: a plain client, 5-second time-outs, at most five redirects.
    static std::function<QCoro::Task<int>(std::shared_ptr<HttpCancelToken>)> pageFetch(const QUrl &page);
    // The transport reset of the back-end check over the API transport (none: nothing to reset),
    // and its restore of the remote API list and secure endpoint that the reset dropped.
    static void useTransport(Steps &steps, KivoDio *dio);
    // With the build's test website, resolvers and the application's API transport.
    static DiagnoseController *create(const ControllerContext &context);

    int state() const { return m_state; }
    QString stateText() const;
    QString buttonLabel() const;
    bool buttonEnabled() const { return m_state != cancelling; }
    QList<int> results() const { return m_results; }
    QString officialUrl() const { return m_officialUrl; }
    QString email() const { return m_email; }
    QString mailLink() const;
    QString groupUrl() const { return m_groupUrl; }

    // The main button: diagnose, or cancel while running.
    Q_INVOKABLE void press();
    // Before the screen leaves: a running diagnosis is cancelled, then a short pause.
    Q_INVOKABLE QCoro::QmlTask prepareToLeave();

    QCoro::Task<void> diagnose();
    QCoro::Task<void> cancel();
    QCoro::Task<void> _prepareToLeave();

signals:
    void stateChanged();
    void resultsChanged();

private:
    QCoro::Task<void> pause(std::chrono::milliseconds ms) const;
    QCoro::Task<void> stopConnection();
    // Whether the run numbered run may still write (not cancelled, not replaced, alive).
    bool current(int run) const { return m_run == run && m_state == running; }
    void setState(int state);
    void setResult(int step, int grade);
    QCoro::Task<void> localNetwork(int run);
    QCoro::Task<void> nameResolution(int run);
    QCoro::Task<void> dataTransfer(int run);

    Deps m_deps;
    int m_state = idle;
    int m_run = 0;
    QList<int> m_results = QList<int>(kSteps, none);
    std::shared_ptr<HttpCancelToken> m_cancelToken;
    QString m_officialUrl;
    QString m_email;
    QString m_groupUrl;
    QString m_overseasAddress;
    QString m_mainlandAddress;
};
