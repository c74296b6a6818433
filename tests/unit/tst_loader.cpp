#include "app/loader.h"
#include "app/pending_value.h"
#include "util/network_error.h"
#include "rpc/jrpc_error.h"
#include "util/messenger.h"
#include "recording_messenger.h"

#include "test_support.h"

#include <QtTest>
#include <stdexcept>

namespace {
std::exception_ptr failureOf(const QString &kind)
{
    if (kind == "network")
        return std::make_exception_ptr(NetworkError(NetworkError::Kind::ConnectTimeout, "timeout"));
    if (kind == "expired")
        return std::make_exception_ptr(JrpcError(JrpcError::kSessionExpired));
    if (kind == "service")
        return std::make_exception_ptr(JrpcError(-403, QStringLiteral("forbidden")));
    if (kind == "other")
        return std::make_exception_ptr(std::runtime_error("parse"));
    return {};
}

QCoro::Task<std::optional<int>> nothing()
{
    co_return std::nullopt;
}
} // namespace

class TestLoader : public QObject
{
    Q_OBJECT
    RecordingMessenger messenger;
    int logouts = 0;

private slots:
    void init()
    {
        messenger = {};
        logouts = 0;
        Loader::setMessenger(&messenger);
        Loader::setSessionLogout([this] { ++logouts; });
    }
    void cleanup()
    {
        Loader::setMessenger(nullptr);
        Loader::setSessionLogout({});
    }

    void withoutOperationShowsTheInitialValue()
    {
        Loader loader;
        loader.setInitialValue(7);
        QCOMPARE(loader.status(), Loader::Content);
        QCOMPARE(loader.value(), QVariant(7));
    }

    void busyThenContent()
    {
        Loader loader;
        PendingValue pending;
        loader.setOperation(&pending);
        QCOMPARE(loader.status(), Loader::Busy);
        pending.resolve(QStringLiteral("節點"));
        QCOMPARE(loader.status(), Loader::Content);
        QCOMPARE(loader.value().toString(), QStringLiteral("節點"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("networkNotices");
        QTest::addColumn<int>("logouts");
        QTest::newRow("network") << "network" << "網路錯誤" << 1 << 0;
        QTest::newRow("session expired") << "expired" << "登錄過期" << 0 << 1;
        QTest::newRow("other back-end error") << "service" << "服務錯誤" << 0 << 0;
        QTest::newRow("anything else") << "other" << "未知錯誤" << 0 << 0;
        QTest::newRow("no value and no error") << "none" << "未知錯誤" << 0 << 0;
    }
    void failures()
    {
        QFETCH(QString, kind);
        Loader loader;
        PendingValue pending;
        loader.setOperation(&pending);
        if (const auto failure = failureOf(kind))
            pending.reject(failure);
        else
            pending.resolveEmpty();
        QCOMPARE(loader.status(), Loader::Error);
        QTEST(loader.errorText(), "text");
        // Side effects wait for the current pass to end.
        QCOMPARE(messenger.networkNotices, 0);
        QCOMPARE(logouts, 0);
        TestSupport::flushEvents();
        QTEST(messenger.networkNotices, "networkNotices");
        QTEST(logouts, "logouts");
        // Redrawing the same finished operation does not report it again.
        emit pending.changed();
        TestSupport::flushEvents();
        QTEST(messenger.networkNotices, "networkNotices");
        QTEST(logouts, "logouts");
    }

    void trackedTaskWithNoneIsAnUnknownError()
    {
        Loader loader;
        loader.setOperation(PendingValue::track(nothing(), &loader));
        QTRY_COMPARE(loader.status(), Loader::Error);
        QCOMPARE(loader.errorText(), Loader::kUnknownError);
    }

    void retryWithANewOperationStartsOver()
    {
        Loader loader;
        PendingValue failed;
        loader.setOperation(&failed);
        failed.reject(failureOf("network"));
        PendingValue again;
        loader.setOperation(&again);
        QCOMPARE(loader.status(), Loader::Busy);
        again.reject(failureOf("network"));
        TestSupport::flushEvents();
        QCOMPARE(messenger.networkNotices, 2);
    }
};

QTEST_MAIN(TestLoader)
#include "tst_loader.moc"
