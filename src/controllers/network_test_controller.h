#pragma once
#include "util/lifecycle.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Api;
class AppAlertDialog;
class HttpCancelToken;
class IcmpPinger;
class Messenger;
class NodeService;
class Router;
class ServiceRegistry;
class VpnService;
struct KivoRpcContext;
namespace NetworkTestGrades {
struct Echoes;
}

// Behind the network test screen: five graded steps (a domestic ping and download, the chosen
// node's check and connection, its echo and an international download through it), run with
// the system-proxy connection directly and taken down again at the end.
class NetworkTestController : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QList<int> results READ results NOTIFY resultsChanged)
    Q_PROPERTY(QStringList details READ details NOTIFY resultsChanged)
    Q_PROPERTY(int activeStep READ activeStep NOTIFY activeStepChanged)
    Q_PROPERTY(bool nodeChosen READ nodeChosen NOTIFY nodeChanged)
    Q_PROPERTY(QString nodeLine READ nodeLine NOTIFY nodeChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY buttonChanged)
public:
    // Test states; any negative one makes the remaining steps of a run skip their work.
    enum State { idle = 0, running = 1, finished = 2, cancelling = -1, cancelled = -2, failed = -3 };
    Q_ENUM(State)
    static constexpr int kSteps = 5;
    static inline const QString kTempFileName = QStringLiteral("kivotest.cache");
    static inline const QString kNodesRoute = QStringLiteral("/nodes");
    static inline const QString kDisconnectTitle = QStringLiteral("斷開線路連線");
    static inline const QString kDisconnectText = QStringLiteral("網路檢測需要斷開已連線的線路");
    static inline const QString kDisconnectLabel = QStringLiteral("斷開");
    static inline const QString kKeepLabel = QStringLiteral("取消");
    static inline const QString kHelpTitle = QStringLiteral("網路檢測說明");
    static inline const QUrl kHelpSource{QStringLiteral("qrc:/qml/pages/widget/NetworkTestHelp.qml")};

    struct Timing
    {
        std::chrono::milliseconds connectTimeout{4000}; // of a download
        std::chrono::milliseconds receiveTimeout{8000}; // of a download
        std::chrono::milliseconds downloadLimit{8000};  // a download is cut off after this
        std::chrono::milliseconds echoTimeout{1000};    // of one node echo
        int connectChecks = 60;                         // waiting for the node's connection
        std::chrono::milliseconds connectCheckInterval{100};
        std::chrono::milliseconds settleLimit{10000}; // for a connection still coming up or going down
        std::chrono::milliseconds cancelMinimum{300}; // a cancellation shows at least this long
    };

    struct Deps
    {
        const KivoRpcContext &rpc;
        VpnService &vpn;
        NodeService &nodes;
        Api &api;
        Messenger &messenger;
        AppAlertDialog &alerts;
        Router &router;
        std::shared_ptr<IcmpPinger> icmp;
        // The remote configuration's targets (ping host, domestic and international URL).
        std::function<QStringList()> configuredTargets;
        Timing timing;
    };

    explicit NetworkTestController(Deps deps, QObject *parent = nullptr);
    ~NetworkTestController() override;
    // Built from the registered services; the targets come from the home controller.
    static NetworkTestController *create(ServiceRegistry &registry);

    void onInit() override;
    void onClose() override;
    QCoro::Task<void> woundDown() override;

    int state() const { return m_state; }
    QString statusText() const;
    const QList<int> &results() const { return m_results; }
    // Per step, its measure as the log shows it ("35.00ms, 0.00%"), or the node's outcome.
    const QStringList &details() const { return m_details; }
    // The step being measured; -1 outside a run's steps.
    int activeStep() const { return m_activeStep; }
    // A node is chosen (its id is 1 or more): only then can a test start.
    bool nodeChosen() const;
    // "當前線路：" and the node's name, marked " [高速]" for high-speed nodes.
    QString nodeLine() const;
    // The main button's label; empty while a cancellation winds down (the button is disabled).
    QString buttonLabel() const;

    const QStringList &targets() const { return m_targets; }
    QString tempFilePath() const { return m_tempFilePath; }
    // The result lines of the current run.
    const QString &logText() const { return m_log; }

    // Runs one test; completes when it has ended or was refused (no node chosen, a run or its
    // disconnect question already pending, a cancellation still winding down).
    QCoro::Task<void> startTest();
    // Cancels a running test and completes once it has wound down (also when a cancellation was
    // already under way).
    QCoro::Task<void> cancelTest();

    // QML forms: the main button (start, cancel, or the node choice), and leaving the screen,
    // which waits for a running test's cancellation first.
    Q_INVOKABLE QCoro::QmlTask pressButton();
    Q_INVOKABLE QCoro::QmlTask prepareToLeave();
    // The explanation over the whole window, as a dialog route (back and Escape close it).
    Q_INVOKABLE void openHelp();

signals:
    void stateChanged();
    void resultsChanged();
    void activeStepChanged();
    void nodeChanged();
    void buttonChanged();
    // A run finished all its steps, its clean-up included.
    void runCompleted();
    // Neither a run, nor its question, nor a cancellation is pending any more.
    void settled();

private:
    struct Download
    {
        qint64 elapsedMs = 0;
        qint64 bytes = 0;
    };

    void setState(int state);
    void setResult(int slot, int grade);
    void append(const QString &line);
    // A step's log line, whose value the screen shows under the step.
    void report(int slot, const QString &title, const QString &value);
    void setActiveStep(int step);
    bool stopped() const { return m_state < 0; }
    bool busy() const { return m_starting || m_winding; }
    void settle();
    QCoro::Task<void> press();
    // Step 1: the user's connection is down (after asking), or the run does not start.
    QCoro::Task<bool> takeDownConnection();
    QCoro::Task<void> waitForSettledConnection();
    QCoro::Task<void> run();
    QCoro::Task<void> nodeSteps();
    QCoro::Task<NetworkTestGrades::Echoes> icmpPing(QString host);
    QCoro::Task<NetworkTestGrades::Echoes> nodeEcho(QString host, quint16 port);
    QCoro::Task<Download> download(QString url);
    void deleteTempFile();

    Deps m_deps;
    int m_state = idle;
    QList<int> m_results;
    QStringList m_details;
    int m_activeStep = -1;
    QStringList m_targets;
    std::optional<QTemporaryDir> m_tempDir; // private to this user where the system directory is shared
    QString m_tempFilePath;
    QString m_log;
    std::shared_ptr<HttpCancelToken> m_cancelToken;
    bool m_allowPing = true;
    bool m_starting = false; // startTest is under way (its question, the run)
    bool m_running = false;  // between the reset of a run and its completion
    bool m_winding = false;  // cancelTest is under way
};
