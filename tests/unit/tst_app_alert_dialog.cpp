#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"

#include "test_support.h"

#include <QtTest>

namespace {
struct Outcome
{
    bool done = false;
    std::optional<bool> result;
};

// Starts show() and records its completion.
QCoro::Task<> showInto(AppAlertDialog &dialogs, AlertOptions options, Outcome &out)
{
    out.result = co_await dialogs.show(std::move(options));
    out.done = true;
}

AlertOptions titled(const QString &title)
{
    AlertOptions o;
    o.title = title;
    o.content = QStringLiteral("內容");
    return o;
}
} // namespace

class TestAppAlertDialog : public QObject
{
    Q_OBJECT
    ServiceRegistry registry;

private slots:
    void buttons_data()
    {
        QTest::addColumn<QVariant>("okLabel");
        QTest::addColumn<QVariant>("cancelLabel");
        QTest::addColumn<bool>("onOk");
        QTest::addColumn<bool>("onCancel");
        QTest::addColumn<bool>("showOk");
        QTest::addColumn<QString>("shownCancel");
        QTest::addColumn<QString>("shownOk");
        QTest::newRow("nothing given: both") << QVariant() << QVariant() << false << false << true << "取消" << "確定";
        QTest::newRow("only cancel label: one") << QVariant() << QVariant("關閉") << false << false << false << "關閉" << "確定";
        QTest::newRow("only cancel action: one") << QVariant() << QVariant() << false << true << false << "取消" << "確定";
        QTest::newRow("ok label with cancel label") << QVariant("好") << QVariant("不要") << false << false << true << "不要" << "好";
        QTest::newRow("ok action with cancel label") << QVariant() << QVariant("不要") << true << false << true << "不要" << "確定";
    }
    void buttons()
    {
        QFETCH(QVariant, okLabel);
        QFETCH(QVariant, cancelLabel);
        QFETCH(bool, onOk);
        QFETCH(bool, onCancel);
        Router router(registry);
        AppAlertDialog dialogs(router);
        QSignalSpy opened(&router, &Router::dialogOpened);
        AlertOptions o;
        if (okLabel.isValid())
            o.okLabel = okLabel.toString();
        if (cancelLabel.isValid())
            o.cancelLabel = cancelLabel.toString();
        if (onOk)
            o.onOk = [] {};
        if (onCancel)
            o.onCancel = [] {};
        Outcome out;
        showInto(dialogs, std::move(o), out);
        QCOMPARE(opened.size(), 1);
        const QVariantMap props = opened.first().at(2).toMap();
        QTEST(props.value("showOk").toBool(), "showOk");
        QTEST(props.value("cancelLabel").toString(), "shownCancel");
        QTEST(props.value("okLabel").toString(), "shownOk");
    }

    void defaultButtonsCloseWithFalseAndTrue_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("cancel") << false;
        QTest::newRow("ok") << true;
    }
    void defaultButtonsCloseWithFalseAndTrue()
    {
        QFETCH(bool, ok);
        Router router(registry);
        AppAlertDialog dialogs(router);
        Outcome out;
        showInto(dialogs, titled("提示"), out);
        QVERIFY(dialogs.isDialogOpen("提示"));
        dialogs.press(router.topUid(), ok);
        QTRY_VERIFY(out.done);
        QCOMPARE(out.result, std::optional<bool>(ok));
        QVERIFY(!router.isDialogOnTop());
    }

    void actionRunsInsteadOfClosing()
    {
        Router router(registry);
        AppAlertDialog dialogs(router);
        int runs = 0;
        AlertOptions o = titled("確認");
        o.onOk = [&] { ++runs; };
        Outcome out;
        showInto(dialogs, std::move(o), out);
        dialogs.press(router.topUid(), true);
        QCOMPARE(runs, 1);
        QVERIFY(dialogs.isDialogOpen("確認"));
        // The action may close the dialog itself, with any value.
        dialogs.close(false);
        QTRY_VERIFY(out.done);
        QCOMPARE(out.result, std::optional<bool>(false));
    }

    void dismissal_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible closes with none") << true;
        QTest::newRow("non-dismissible stays") << false;
    }
    void dismissal()
    {
        QFETCH(bool, dismissible);
        Router router(registry);
        AppAlertDialog dialogs(router);
        AlertOptions o = titled("結束");
        o.dismissible = dismissible;
        Outcome out;
        showInto(dialogs, std::move(o), out);
        dialogs.dismiss(router.topUid());
        TestSupport::flushEvents();
        QCOMPARE(out.done, dismissible);
        QCOMPARE(dialogs.isDialogOpen("結束"), !dismissible);
        QCOMPARE(out.result, std::nullopt);
    }

    void untitledAlertClosesEveryDialog()
    {
        Router router(registry);
        AppAlertDialog dialogs(router);
        Outcome busy, titledOne, untitled;
        router.pushDialog({}, QUrl(), {}); // a busy dialog
        const int busyUid = router.topUid();
        showInto(dialogs, titled("甲"), titledOne);
        QCOMPARE(router.depth(), 2);
        AlertOptions o;
        o.content = "無標題";
        showInto(dialogs, std::move(o), untitled);
        QCOMPARE(router.depth(), 1); // only the new one is left
        QVERIFY(router.isDialogOnTop());
        QVERIFY(router.topUid() != busyUid);
        QTRY_VERIFY(titledOne.done);
        QCOMPARE(titledOne.result, std::nullopt);
    }

    void titledAlertReplacesOnlyItsTitle()
    {
        Router router(registry);
        AppAlertDialog dialogs(router);
        router.push("/startup");
        router.pushDialog({}, QUrl(), {}); // busy dialog stays beneath
        Outcome first, other, second;
        showInto(dialogs, titled("甲"), first);
        const int firstUid = router.topUid();
        showInto(dialogs, titled("甲"), second);
        QTRY_VERIFY(first.done);
        QCOMPARE(first.result, std::nullopt);
        QVERIFY(router.topUid() != firstUid);
        QCOMPARE(router.depth(), 3); // page, busy dialog, the new "甲"
        showInto(dialogs, titled("乙"), other);
        QCOMPARE(router.depth(), 4);
        QCOMPARE(dialogs.currentDialogName(), QStringLiteral("乙"));
        QVERIFY(!dialogs.isDialogOpen("甲"));
    }

    void reuseKeepsTheOpenDialog()
    {
        Router router(registry);
        AppAlertDialog dialogs(router);
        Outcome first, again;
        showInto(dialogs, titled("結束應用程式"), first);
        const int uid = router.topUid();
        AlertOptions o = titled("結束應用程式");
        o.reuse = true;
        showInto(dialogs, std::move(o), again);
        QVERIFY(again.done);
        QCOMPARE(again.result, std::nullopt);
        QCOMPARE(router.topUid(), uid);
        QVERIFY(!first.done);
    }

    void currentDialogNameFollowsTheTopRoute()
    {
        Router router(registry);
        AppAlertDialog dialogs(router);
        QCOMPARE(dialogs.currentDialogName(), QString());
        router.push("/startup");
        QCOMPARE(dialogs.currentDialogName(), QStringLiteral("/startup"));
        QVERIFY(!dialogs.isDialogOpen("/startup")); // a page is not a dialog
        Outcome out;
        showInto(dialogs, titled("提示"), out);
        QCOMPARE(dialogs.currentDialogName(), QStringLiteral("提示"));
        QCOMPARE(router.currentRoute(), QStringLiteral("/startup"));
        // Leaving the screens closes the dialog with none.
        router.replaceAll("/startup");
        QTRY_VERIFY(out.done);
        QCOMPARE(out.result, std::nullopt);
    }
};

QTEST_MAIN(TestAppAlertDialog)
#include "tst_app_alert_dialog.moc"
