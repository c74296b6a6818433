// Supervised helpers with real processes.
#include "platform/process_runner.h"
#include "platform/shell.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
Command sh(const QString &script)
{
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}};
}
} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void runToCompletion()
    {
        ProcessRunner runner;
        Shell shell(runner);
        QCOMPARE(QCoro::waitFor(shell._runShell(sh("exit 7"))), 7);
        QCOMPARE(QCoro::waitFor(shell._runShellRet(sh("printf 'a b\\n'; echo err >&2"))), QStringLiteral("a b\n"));
        // One argument whatever it contains: nothing is re-parsed by a shell.
        QCOMPARE(QCoro::waitFor(shell._runShellRet({"/bin/echo", {"x; touch /tmp/kivo-never", "$(id)"}})),
                 QStringLiteral("x; touch /tmp/kivo-never $(id)\n"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^run shell failed. reason: "));
        QCOMPARE(QCoro::waitFor(shell._runShell({"/nonexistent/tool", {}})), -1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^run shell failed. reason: "));
        QCOMPARE(QCoro::waitFor(shell._runShellRet({"/nonexistent/tool", {}})), QString());
    }

    void startFailure()
    {
        ProcessRunner runner;
        Shell shell(runner);
        Counter budget;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^start shell failed. reason: "));
        QVERIFY(!QCoro::waitFor(shell._startShell({"/nonexistent/helper", {}}, [](ProcessHandle) {}, budget)));
    }

    // Exits with status 3 at once: restarted until the budget is spent, then onRestart(none).
    void restartsUntilBudgetSpent()
    {
        ProcessRunner runner;
        Shell shell(runner);
        Counter budget(3);
        QList<bool> restarts; // true: a new handle
        ProcessHandle current;
        QTest::ignoreMessage(QtWarningMsg, "shell terminated. exitCode: 3");
        QTest::ignoreMessage(QtWarningMsg, "shell terminated. exitCode: 3");
        QTest::ignoreMessage(QtWarningMsg, "shell terminated. exitCode: 3");
        QTest::ignoreMessage(QtWarningMsg, "shell terminated. exitCode: 3");
        current = QCoro::waitFor(shell._startShell(sh("exit 3"),
                                                   [&](ProcessHandle next) {
                                                       restarts << bool(next);
                                                       current = next;
                                                   },
                                                   budget));
        QVERIFY(current);
        QTRY_COMPARE_WITH_TIMEOUT(restarts.size(), 4, 5000);
        QCOMPARE(restarts, QList<bool>({true, true, true, false}));
        QCOMPARE(budget.value(), 0);
        QVERIFY(!current);
    }

    void exitZeroIsNotRestarted()
    {
        ProcessRunner runner;
        Shell shell(runner);
        Counter budget;
        int restarts = 0;
        ProcessHandle handle = QCoro::waitFor(shell._startShell(sh("exit 0"), [&](ProcessHandle) { ++restarts; }, budget));
        QVERIFY(handle);
        QTRY_VERIFY_WITH_TIMEOUT(!handle->isRunning(), 3000);
        QTest::qWait(200);
        QCOMPARE(restarts, 0);
        QCOMPARE(budget.value(), 10);
    }

    void killByUsIsNotRestarted()
    {
        ProcessRunner runner;
        Shell shell(runner);
        Counter budget;
        int restarts = 0;
        ProcessHandle handle =
            QCoro::waitFor(shell._startShell({"/bin/sleep", {"30"}}, [&](ProcessHandle) { ++restarts; }, budget));
        QVERIFY(handle && handle->isRunning());
        QSignalSpy ended(handle.get(), &RunningProcess::ended);
        QTest::ignoreMessage(QtInfoMsg, "shell terminated. reason: killed");
        handle->kill();
        QVERIFY(ended.wait(3000));
        QVERIFY(ended.first().first().value<ProcessEnd>().killedByUs);
        QTest::qWait(200);
        QCOMPARE(restarts, 0);
        QVERIFY(!handle->isRunning());
    }

    // A crash from outside counts as an exit by itself.
    void killedFromOutsideIsRestarted()
    {
        ProcessRunner runner;
        Shell shell(runner);
        Counter budget;
        ProcessHandle current;
        int restarts = 0;
        QTest::ignoreMessage(QtWarningMsg, "shell terminated. exitCode: -1");
        current = QCoro::waitFor(shell._startShell({"/bin/sh", {"-c", "kill -9 $$"}},
                                                   [&](ProcessHandle next) {
                                                       ++restarts;
                                                       current = next;
                                                       budget = Counter(0); // one restart is enough here
                                                   },
                                                   budget));
        QTRY_VERIFY_WITH_TIMEOUT(restarts >= 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!current, 3000);
    }

    void droppedHandleEndsProcess()
    {
        ProcessRunner runner;
        ProcessHandle handle = QCoro::waitFor(runner.start({"/bin/sleep", {"30"}}));
        QVERIFY(handle->isRunning());
        handle.reset();
        QVERIFY(QCoro::waitFor(runner.run({"/bin/sh", {"-c", "! pgrep -x -f '/bin/sleep 30' -P " +
                                                                   QString::number(QCoreApplication::applicationPid())}}))
                    .exitCode == 0);
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
