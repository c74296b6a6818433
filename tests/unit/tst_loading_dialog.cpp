#include "app/loading_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "util/network_error.h"
#include "rpc/jrpc_error.h"
#include "recording_messenger.h"

#include "test_support.h"

#include <QCoroTimer>
#include <QtTest>
#include <stdexcept>

namespace {
enum class Ending { Value, Rpc, Network, Other };

QCoro::Task<int> operation(Ending ending)
{
    QTimer t;
    t.start(10);
    co_await t;
    switch (ending) {
    case Ending::Value: co_return 42;
    case Ending::Rpc: throw JrpcError(-500, QStringLiteral("boom"));
    case Ending::Network: throw NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused"));
    case Ending::Other: throw std::runtime_error("other");
    }
    co_return 0;
}

struct Outcome
{
    bool done = false;
    bool threw = false;
    std::optional<int> value;
};

QCoro::Task<> run(LoadingDialog &dialog, Ending ending, Outcome &out)
{
    try {
        out.value = co_await dialog.show(operation(ending), QStringLiteral("正在創建訂單"));
    } catch (const std::runtime_error &) {
        out.threw = true;
    }
    out.done = true;
}
} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(std::optional<int>)

class TestLoadingDialog : public QObject
{
    Q_OBJECT
    ServiceRegistry registry;

private slots:
    void outcomes_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<std::optional<int>>("value");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("networkNotices");
        QTest::addColumn<bool>("threw");
        QTest::newRow("value") << Ending::Value << std::optional<int>(42) << QStringList() << 0 << false;
        QTest::newRow("back-end error") << Ending::Rpc << std::optional<int>() << QStringList{Messenger::kServiceErrorText} << 0 << false;
        QTest::newRow("network error") << Ending::Network << std::optional<int>() << QStringList() << 1 << false;
        QTest::newRow("other failure reaches the caller") << Ending::Other << std::optional<int>() << QStringList() << 0 << true;
    }
    void outcomes()
    {
        QFETCH(Ending, ending);
        Router router(registry);
        RecordingMessenger messenger;
        LoadingDialog dialog(router, messenger);
        QSignalSpy opened(&router, &Router::dialogOpened);
        Outcome out;
        run(dialog, ending, out);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().at(2).toMap().value("text").toString(), QStringLiteral("正在創建訂單"));
        QVERIFY(router.isDialogOnTop());
        QTRY_VERIFY(out.done);
        QVERIFY(!router.isDialogOnTop()); // closed in every case
        QTEST(out.value, "value");
        QTEST(messenger.shown, "notices");
        QTEST(messenger.networkNotices, "networkNotices");
        QTEST(out.threw, "threw");
    }

    void closesOnlyItsOwnDialog()
    {
        Router router(registry);
        RecordingMessenger messenger;
        LoadingDialog dialog(router, messenger);
        Outcome out;
        run(dialog, Ending::Value, out);
        router.pushDialog(QStringLiteral("提示"), QUrl(), {}); // opened above the busy dialog
        const int alertUid = router.topUid();
        QTRY_VERIFY(out.done);
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.topUid(), alertUid);
    }
};

QTEST_MAIN(TestLoadingDialog)
#include "tst_loading_dialog.moc"
