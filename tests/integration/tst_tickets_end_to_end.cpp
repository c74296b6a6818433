// The ticket screens' controllers against the stand-in back end over HTTP, made by their own
// route bindings on a router: the list and its tabs, a new ticket, replies, closing, and what
// leaving the detail screen does to the list.
#include "await_task.h"
#include "backend_rpc.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/loader.h"
#include "app/notice_messenger.h"
#include "app/pending_value.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/create_ticket_controller.h"
#include "controllers/response_ticket_controller.h"
#include "controllers/ticket_controller.h"
#include "controllers/ticket_routes.h"
#include "controllers/tickets_controller.h"
#include "rpc/cache.h"
#include "rpc/ticket_proxy.h"
#include "rpc/user_proxy.h"
#include "util/messenger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kList = QStringLiteral("/support/tickets");
const QString kCreate = QStringLiteral("/support/tickets/create");
const QString kDetail = QStringLiteral("/support/tickets/detail");
const QString kResponse = QStringLiteral("/support/tickets/detail/response");
const QString kListPath = QStringLiteral("/api/v1/tickets/tickets_list");
const QString kDetailPath = QStringLiteral("/api/v1/tickets/tickets_detail");

QStringList titlesOf(const QVariantList &tickets)
{
    QStringList titles;
    for (const QVariant &t : tickets)
        titles << t.value<Ticket>().title;
    return titles;
}

QStringList contentsOf(const QList<TicketResp> &replies)
{
    QStringList contents;
    for (const TicketResp &r : replies)
        contents << r.content;
    return contents;
}
} // namespace

class TestTicketsEndToEnd : public QObject
{
    Q_OBJECT

    BackendRpc m_remote;
    SessionGrant m_grant;
    ServiceRegistry m_registry;
    QHash<QString, RouteDef> m_routes;
    RouteDef m_elsewhere{QStringLiteral("StartupPage"), {}};
    std::unique_ptr<Router> m_router;
    NoticeMessenger *m_messenger = nullptr;
    AppAlertDialog *m_alerts = nullptr;
    std::unique_ptr<QSignalSpy> m_notices;

    QJsonValue control(const QString &name, const QJsonValue &body = {})
    {
        return m_remote.backend->control(name, body);
    }
    QJsonArray requests(const QString &path)
    {
        return m_remote.backend->control(QStringLiteral("requests?path=") + path, {}, "GET").toArray();
    }
    void fault(const QString &method, QJsonObject fault)
    {
        fault.insert(QStringLiteral("method"), method);
        control(QStringLiteral("fault"), fault);
    }
    // The user's tickets become these (title, state; content "c"), in this order; their ids.
    QStringList seed(const QList<std::pair<QString, int>> &tickets, const QJsonArray &replies = {})
    {
        QJsonArray items;
        for (const auto &[title, state] : tickets)
            items << QJsonObject{{"title", title}, {"content", "c"}, {"state", state}, {"replies", replies}};
        QStringList ids;
        for (const QJsonValue &id : control(QStringLiteral("tickets"), QJsonObject{{"id", kDemoUser}, {"tickets", items}}).toArray())
            ids << QString::number(id.toInteger());
        return ids;
    }
    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : *m_notices)
            texts << args.at(0).toString();
        return texts;
    }
    int networkNotices() const { return int(noticeTexts().count(Messenger::kNetworkErrorText)); }

    template <class T> T *open(const QString &route, const QVariantMap &params = {}, const QVariantMap &args = {})
    {
        m_router->push(route, params, args);
        return m_registry.find<T>();
    }
    // The list screen's controller after a load fresh from the back end.
    TicketsController *openList()
    {
        auto *list = open<TicketsController>(kList);
        if (list)
            awaitTask(list->_load(true));
        return list;
    }
    // Waits for a load the screen shows and gives whether it gave a value.
    static bool settled(PendingValue *future)
    {
        return future && QTest::qWaitFor([future] { return future->finished(); }, 5000) && future->hasValue();
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_remote.start());
        // As the application's client: answers are cached, so a forced load shows on the server.
        m_remote.client->addInterceptor(std::make_shared<JrpcCacheInterceptor>());
        m_remote.appInfo->updateUdid(awaitTask(UserProxy(*m_remote.rpc).udid(m_remote.appInfo->fingerprint())));
        m_grant = awaitTask(UserProxy(*m_remote.rpc).login(QString::number(kDemoUser), QStringLiteral("kivo1234")));

        const TicketRoutes::RpcSource rpc = [this](ServiceRegistry &) { return m_remote.rpc.get(); };
        m_routes = {{kList, TicketRoutes::list(rpc)},
                    {kCreate, TicketRoutes::create(rpc)},
                    {kDetail, TicketRoutes::detail(rpc)},
                    {kResponse, TicketRoutes::response(rpc)}};
        m_router = std::make_unique<Router>(m_registry, [this](const QString &name) -> const RouteDef & {
            const auto it = m_routes.constFind(name);
            return it != m_routes.cend() ? *it : m_elsewhere;
        });
        m_messenger = m_registry.put(new NoticeMessenger(*m_router));
        m_messenger->attachLayer();
        m_alerts = m_registry.put(new AppAlertDialog(*m_router));
        m_registry.put(new Api(m_registry, *m_router, *m_messenger, *m_remote.settings, *m_remote.session, {}));
        Loader::setSessionLogout([] {});
    }

    void init()
    {
        m_remote.session->setToken(m_grant.token, m_grant.id); // a lapsed session ends it locally
        m_router->replaceAll(QStringLiteral("/base"));
        m_remote.backend->control(QStringLiteral("requests"), {}, "DELETE");
        m_notices = std::make_unique<QSignalSpy>(m_messenger, &NoticeMessenger::noticeRequested);
    }

    void cleanup()
    {
        for (const char *method : {"tickets.create", "tickets.reply", "tickets.close", "tickets.tickets_detail"})
            fault(QString::fromLatin1(method), {{"clear", true}});
        m_router->replaceAll(QStringLiteral("/base"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase() { m_registry.clear(); }

    // Every load refills the three state tabs in the back end's order; other states are listed
    // under all tickets only.
    void refill_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QStringList>("waiting");
        QTest::addColumn<QStringList>("replied");
        QTest::addColumn<QStringList>("closed");
        QTest::newRow("one of each") << QList<int>{0, 1, 2, 5} << QStringList{"t0"} << QStringList{"t1"}
                                     << QStringList{"t2"};
        QTest::newRow("order kept") << QList<int>{2, 0, 1, 0, 2} << QStringList{"t1", "t3"} << QStringList{"t2"}
                                    << QStringList{"t0", "t4"};
        QTest::newRow("unknown states only") << QList<int>{5, -1, 3} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("none") << QList<int>{} << QStringList{} << QStringList{} << QStringList{};
    }
    void refill()
    {
        QFETCH(QList<int>, states);
        QFETCH(QStringList, waiting);
        QFETCH(QStringList, replied);
        QFETCH(QStringList, closed);
        QList<std::pair<QString, int>> tickets;
        QStringList all;
        for (int i = 0; i < states.size(); ++i) {
            tickets.append({QStringLiteral("t%1").arg(i), states[i]});
            all << QStringLiteral("t%1").arg(i);
        }
        seed(tickets);
        auto *list = open<TicketsController>(kList);
        QVERIFY(list);
        QSignalSpy changed(list, &TicketsController::ticketsChanged);
        QVERIFY(settled(list->load(true)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(titlesOf(list->all()), all);
        QCOMPARE(titlesOf(list->waiting()), waiting);
        QCOMPARE(titlesOf(list->replied()), replied);
        QCOMPARE(titlesOf(list->closed()), closed);
        QCOMPARE(list->future()->value().toBool(), true);
    }

    // The texts go as typed with the chosen type; the list loads past the cache, "提交成功"
    // shows and the screen closes.
    void createSendsAsTypedAndReloadsTheList()
    {
        seed({{"old", 1}});
        TicketsController *list = openList();
        QVERIFY(list);
        auto *form = open<CreateTicketController>(kCreate);
        QVERIFY(form);
        QSignalSpy busy(form, &TicketForm::busyChanged);
        const QString title = QStringLiteral("  香港線路斷線");
        const QString content = QStringLiteral("第一行\n  第二行 ");
        QVERIFY(awaitTask(form->_submit(3, title, content)));
        QCOMPARE(busy.count(), 2);

        const QJsonArray created = requests(QStringLiteral("/api/v1/tickets/create"));
        QCOMPARE(created.size(), 1);
        const QJsonObject sent = created.first()[QLatin1String("form")].toObject();
        QCOMPARE(sent.value("type").toString(), QStringLiteral("3"));
        QCOMPARE(sent.value("title").toString(), title);
        QCOMPARE(sent.value("content").toString(), content);
        QCOMPARE(noticeTexts(), QStringList{TicketForm::kDoneText});
        QCOMPARE(m_router->currentRoute(), kList);
        // Within the cache's lifetime: only a forced load reaches the back end.
        QVERIFY(settled(list->future()));
        QCOMPARE(requests(kListPath).size(), 2);
        QCOMPARE(titlesOf(list->all()), (QStringList{title, "old"}));
        QCOMPARE(titlesOf(list->waiting()), QStringList{title});
    }

    // Opened by a link, without the list: the ticket is still created.
    void createWithoutTheList()
    {
        seed({});
        auto *form = open<CreateTicketController>(kCreate);
        QVERIFY(form);
        QVERIFY(awaitTask(form->_submit(0, "t", "c")));
        QCOMPARE(noticeTexts(), QStringList{TicketForm::kDoneText});
        QCOMPARE(requests(kListPath).size(), 0);
        QCOMPARE(awaitTask(TicketProxy(*m_remote.rpc).ticketsList(true)).size(), 1);
    }

    // A failed submission leaves the screen open (its fields keep the text) with the failure's
    // notice; a lapsed session logs out without "提交成功".
    void submitFailures_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QString>("routeAfter");
        const QJsonObject refused{{"code", -429}, {"message", "未處理問題太多"}};
        const QJsonObject dropped{{"drop", true}};
        const QJsonObject lapsed{{"code", -401}, {"status", 401}};
        const QJsonObject failed{{"code", 1001}, {"status", 500}};
        QTest::newRow("create refused") << kCreate << refused << QStringList{CreateTicketController::kRefusal} << kCreate;
        QTest::newRow("create dropped") << kCreate << dropped << QStringList{Messenger::kNetworkErrorText} << kCreate;
        QTest::newRow("create failed") << kCreate << failed << QStringList{Messenger::kServiceErrorText} << kCreate;
        QTest::newRow("create lapsed") << kCreate << lapsed << QStringList{Api::kSessionExpiredText}
                                       << QStringLiteral("/welcome");
        QTest::newRow("reply refused") << kResponse << refused << QStringList{ResponseTicketController::kRefusal}
                                       << kResponse;
        QTest::newRow("reply dropped") << kResponse << dropped << QStringList{Messenger::kNetworkErrorText} << kResponse;
        QTest::newRow("reply lapsed") << kResponse << lapsed << QStringList{Api::kSessionExpiredText}
                                      << QStringLiteral("/welcome");
    }
    void submitFailures()
    {
        QFETCH(QString, route);
        QFETCH(QJsonObject, fault);
        QFETCH(QStringList, notices);
        QFETCH(QString, routeAfter);
        const QString id = seed({{"t", 0}}).first();
        this->fault(route == kCreate ? QStringLiteral("tickets.create") : QStringLiteral("tickets.reply"), fault);
        QPointer<TicketForm> form;
        bool sent = true;
        if (route == kCreate) {
            auto *create = open<CreateTicketController>(route);
            QVERIFY(create);
            form = create;
            sent = awaitTask(create->_submit(1, "t", "c"));
        } else {
            auto *reply = open<ResponseTicketController>(route, {{"id", id}});
            QVERIFY(reply);
            form = reply;
            sent = awaitTask(reply->_submit("c"));
        }
        QVERIFY(!sent);
        QTRY_COMPARE(m_router->currentRoute(), routeAfter);
        QCOMPARE(noticeTexts(), notices);
        QVERIFY(!noticeTexts().contains(TicketForm::kDoneText));
        if (routeAfter == route) {
            QVERIFY(form);
            QVERIFY(!form->busy());
        }
    }

    // A reply from the detail screen: the ticket waits for support again (a closed one too)
    // with the conversation the back end answered; the reply screen closes after "提交成功".
    void replyUpdatesTheDetail_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("replied") << int(Ticket::kReplied);
        QTest::newRow("closed") << int(Ticket::kClosed);
    }
    void replyUpdatesTheDetail()
    {
        QFETCH(int, state);
        const QString id = seed({{"t", state}}, {QJsonObject{{"type", 1}, {"content", "您好"}}}).first();
        auto *detail = open<TicketController>(kDetail, {{"id", id}});
        QVERIFY(detail);
        QCOMPARE(detail->ticket().state, Ticket::kPlaceholder);
        QVERIFY(settled(detail->load()));
        QCOMPARE(detail->ticket().state, state);
        auto *form = open<ResponseTicketController>(kResponse, {{"id", id}});
        QVERIFY(form);
        // The detail below has its new conversation before the notice shows and the screen goes.
        int noticesAtUpdate = -1;
        connect(detail, &TicketController::ticketChanged, this, [&] { noticesAtUpdate = int(m_notices->count()); });
        QVERIFY(awaitTask(form->_submit(QStringLiteral("還是不行\n第二行"))));
        QCOMPARE(noticesAtUpdate, 0);
        QCOMPARE(detail->ticket().state, Ticket::kWaiting);
        QCOMPARE(contentsOf(detail->ticket().responses), (QStringList{"您好", "還是不行\n第二行"}));
        QVERIFY(detail->changed());
        QCOMPARE(noticeTexts(), QStringList{TicketForm::kDoneText});
        QCOMPARE(m_router->currentRoute(), kDetail);
        QCOMPARE(awaitTask(TicketProxy(*m_remote.rpc).ticketsDetail(id)).state, Ticket::kWaiting);
    }

    // An answer without the conversation does not blank it: the detail is read again.
    void emptyReplyAnswerReloads()
    {
        const QString id = seed({{"t", 0}}, {QJsonObject{{"type", 0}, {"content", "a"}}, QJsonObject{{"content", "b"}}}).first();
        auto *detail = open<TicketController>(kDetail, {{"id", id}});
        QVERIFY(settled(detail->load()));
        fault(QStringLiteral("tickets.reply"),
              {{"status", 200}, {"body", R"({"result": null})"}, {"content_type", "application/json"}});
        auto *form = open<ResponseTicketController>(kResponse, {{"id", id}});
        QVERIFY(awaitTask(form->_submit("c")));
        QCOMPARE(contentsOf(detail->ticket().responses), (QStringList{"a", "b"}));
        QCOMPARE(detail->ticket().state, Ticket::kWaiting);
        QCOMPARE(requests(kDetailPath).size(), 2);
    }

    // A reply screen goes to its own ticket: through the detail screen only when that shows the
    // same one.
    void replyGoesToItsOwnTicket()
    {
        const QStringList ids = seed({{"a", 1}, {"b", 1}});
        auto *detail = open<TicketController>(kDetail, {{"id", ids[0]}});
        QVERIFY(settled(detail->load()));
        auto *form = open<ResponseTicketController>(kResponse, {{"id", ids[1]}});
        QVERIFY(awaitTask(form->_submit("to b")));
        QCOMPARE(detail->ticket().state, Ticket::kReplied);
        QVERIFY(!detail->changed());
        QCOMPARE(contentsOf(awaitTask(TicketProxy(*m_remote.rpc).ticketsDetail(ids[1])).responses), QStringList{"to b"});
        QCOMPARE(awaitTask(TicketProxy(*m_remote.rpc).ticketsDetail(ids[0])).responses.size(), 0);

        m_router->replaceAll(QStringLiteral("/base"));
        form = open<ResponseTicketController>(kResponse, {{"id", ids[0]}});
        QVERIFY(awaitTask(form->_submit("no detail")));
        QCOMPARE(contentsOf(awaitTask(TicketProxy(*m_remote.rpc).ticketsDetail(ids[0])).responses),
                 QStringList{"no detail"});
    }

    // Support's reply shows as "已回復" once the list is refreshed.
    void supportReplyShowsAfterRefresh()
    {
        const QString id = seed({{"t", 0}}).first();
        TicketsController *list = openList();
        QCOMPARE(titlesOf(list->waiting()), QStringList{"t"});
        control(QStringLiteral("ticket_reply"), QJsonObject{{"id", kDemoUser}, {"ticket_id", id.toInt()}, {"content", "已處理"}});
        QVERIFY(settled(list->load(true)));
        QCOMPARE(titlesOf(list->replied()), QStringList{"t"});
        QCOMPARE(list->all().first().value<Ticket>().stateLabel(), QStringLiteral("已回復"));
    }

    // The close asks first; only OK closes, and a failed close leaves the ticket as it was with
    // the failure's notice.
    void close_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<qint64>("state");
        QTest::addColumn<bool>("asked"); // the back end was asked to close
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("ok") << QVariant(true) << QJsonObject() << Ticket::kClosed << true << QStringList{};
        QTest::newRow("cancel") << QVariant(false) << QJsonObject() << Ticket::kReplied << false << QStringList{};
        QTest::newRow("dismissed") << QVariant() << QJsonObject() << Ticket::kReplied << false << QStringList{};
        QTest::newRow("failed") << QVariant(true) << QJsonObject{{"code", 1001}, {"status", 500}} << Ticket::kReplied
                                << true << QStringList{Messenger::kServiceErrorText};
        QTest::newRow("dropped") << QVariant(true) << QJsonObject{{"drop", true}} << Ticket::kReplied << true
                                 << QStringList{Messenger::kNetworkErrorText};
        QTest::newRow("lapsed") << QVariant(true) << QJsonObject{{"code", -401}, {"status", 401}} << Ticket::kReplied
                                << true << QStringList{Api::kSessionExpiredText};
    }
    void close()
    {
        QFETCH(QVariant, answer);
        QFETCH(QJsonObject, fault);
        QFETCH(qint64, state);
        QFETCH(bool, asked);
        QFETCH(QStringList, notices);
        const QString id = seed({{"t", 1}}).first();
        QPointer<TicketController> detail = open<TicketController>(kDetail, {{"id", id}});
        QVERIFY(settled(detail->load()));
        QVERIFY(detail->closable());
        if (!fault.isEmpty())
            this->fault(QStringLiteral("tickets.close"), fault);
        auto asking = detail->_askClose();
        QTRY_COMPARE(m_alerts->currentDialogName(), TicketController::kCloseTitle);
        if (answer.isValid())
            m_alerts->close(answer);
        else
            m_alerts->dismiss(m_router->topUid());
        const bool closed = awaitTask(std::move(asking));
        QCOMPARE(closed, state == Ticket::kClosed);
        if (detail) { // a lapsed session leaves the screen
            QCOMPARE(detail->ticket().state, state);
            QCOMPARE(detail->closable(), state != Ticket::kClosed);
            QCOMPARE(detail->changed(), closed);
        }
        QCOMPARE(!requests(QStringLiteral("/api/v1/tickets/close")).isEmpty(), asked);
        QTRY_COMPARE(noticeTexts(), notices);
    }

    // Leaving the detail screen after a change reloads the list once, past the cache; leaving
    // without one does not.
    void leavingTheDetail_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("after a close") << true;
        QTest::newRow("without a change") << false;
    }
    void leavingTheDetail()
    {
        QFETCH(bool, change);
        const QString id = seed({{"t", 1}}).first();
        TicketsController *list = openList();
        QVERIFY(list);
        auto *detail = open<TicketController>(kDetail, {{"id", id}}, {{"runOnClose", QVariant::fromValue(static_cast<QObject *>(list))}});
        QVERIFY(settled(detail->load()));
        if (change)
            awaitTask(detail->close());
        QSignalSpy reloads(list, &TicketsController::futureChanged);
        m_router->pop();
        QCOMPARE(reloads.count(), 0); // queued after the step that left
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(reloads.count(), change ? 1 : 0);
        if (change) {
            QVERIFY(settled(list->future()));
            QCOMPARE(titlesOf(list->closed()), QStringList{"t"});
        }
        QCoreApplication::processEvents();
        QCOMPARE(reloads.count(), change ? 1 : 0);
        QCOMPARE(requests(kListPath).size(), change ? 2 : 1);
    }

    // Without an id the detail asks for ticket "0", which the loader shows as its error.
    void detailWithoutId()
    {
        auto *detail = open<TicketController>(kDetail);
        QVERIFY(detail);
        QCOMPARE(detail->id(), QStringLiteral("0"));
        Loader view;
        view.setOperation(detail->load());
        QTRY_COMPARE(view.status(), Loader::Error);
        QCOMPARE(view.errorText(), Loader::kServiceError);
        const QJsonArray asked = requests(kDetailPath);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first()[QLatin1String("form")][QLatin1String("ticket_id")].toString(), QStringLiteral("0"));
        QCOMPARE(detail->ticket().state, Ticket::kPlaceholder);
        QVERIFY(!detail->closable());
    }
};

QTEST_GUILESS_MAIN(TestTicketsEndToEnd)
#include "tst_tickets_end_to_end.moc"
