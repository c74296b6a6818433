// The custom smart-proxy rules: the rule-file format, the list controller's ordering, deleting
// and files, the selection mode, and the editor's checks and saving over a scripted connection.
#include "app/pending_value.h"
#include "controllers/smart_url_controller.h"
#include "controllers/smart_url_edit_controller.h"
#include "models/smart_url.h"
#include "models/smart_url_file.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/setting_keys.h"
#include "await_task.h"
#include "recording_messenger.h"
#include "test_mode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
using Rules = QList<SmartUrl>;

SmartUrl direct(const QString &domain) { return {SmartUrl::kDirect, domain}; }
SmartUrl proxied(const QString &domain) { return {SmartUrl::kProxy, domain}; }

// "d:a.com p:b.com" -> rules
Rules rulesOf(const QString &text)
{
    Rules rules;
    for (const QString &item : text.split(u' ', Qt::SkipEmptyParts))
        rules.append(item.startsWith(u'd') ? direct(item.mid(2)) : proxied(item.mid(2)));
    return rules;
}

QString describe(const Rules &rules)
{
    QStringList items;
    for (const SmartUrl &rule : rules)
        items << (rule.strategy == SmartUrl::kDirect ? "d:" : "p:") + rule.domain;
    return items.join(u' ');
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace


class TestSmartUrlRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingService> m_settings;
    QStringList m_log;
    RecordingMessenger m_messenger;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<SmartUrlController> m_rules;
    int m_left = 0;

    QString path(int strategy) const { return SmartUrlFile::path(m_dir->path(), strategy); }

    // The list controller over files holding these rules, loaded.
    void start(const Rules &rules)
    {
        QByteArray files[2];
        for (const SmartUrl &rule : rules)
            files[rule.strategy] += SmartUrlFile::format({rule.domain});
        for (const int strategy : {0, 1}) {
            if (!files[strategy].isEmpty())
                writeBytes(path(strategy), files[strategy]);
        }
        loadController();
        QCOMPARE(m_rules->rules(), rules);
    }

    bool loadController()
    {
        m_rules = std::make_unique<SmartUrlController>(SmartUrlController::Deps{m_dir->path(), *m_vpn});
        PendingValue *loaded = m_rules->load();
        return loaded->finished() && loaded->hasValue() && loaded->value().toBool();
    }

    std::unique_ptr<SmartUrlEditController> openEditor(const QVariantMap &args = {})
    {
        return std::make_unique<SmartUrlEditController>(
            SmartUrlEditController::Deps{m_rules.get(), m_messenger, [this] { ++m_left; }}, args);
    }

    // The VPN over a scripted system-proxy mode, connected in that mode.
    void connectVpn(ProxyMode mode)
    {
        m_settings->setInt(SettingKeys::proxyMode, mode == ProxyMode::smart ? 1 : 0);
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<TestMode>("http", std::move(onState), m_messenger, m_log);
        };
        m_rules.reset();
        m_vpn = std::make_unique<VpnService>(*m_settings, modes, nullptr);
        QVERIFY(awaitTask(m_vpn->connect(QStringLiteral("ss://node"), mode)));
        QTRY_VERIFY(m_vpn->isConnected());
        m_log.clear();
        loadController();
    }

private slots:
    void init()
    {
        m_rules.reset();
        m_vpn.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings.reset(SettingService::init(m_dir->filePath(QStringLiteral("store"))));
        // No connection mode: every connection step is refused, resetSmartMode does nothing.
        m_vpn = std::make_unique<VpnService>(*m_settings, VpnService::Modes(), nullptr);
        m_log.clear();
        m_messenger.shown.clear();
        m_left = 0;
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QStringList>("dropped");
        const QString longDomain = QStringLiteral("a-very-long-subdomain-name.example.com"); // 38
        QTest::newRow("CR LF") << QByteArray("\"a.com\",\r\n\"b.com\",\r\n") << QStringList{"a.com", "b.com"}
                               << QStringList();
        QTest::newRow("LF") << QByteArray("\"a.com\",\n\"b.com\",\n") << QStringList{"a.com", "b.com"} << QStringList();
        QTest::newRow("no final line end") << QByteArray("\"a.com\",") << QStringList{"a.com"} << QStringList();
        QTest::newRow("empty") << QByteArray() << QStringList() << QStringList();
        QTest::newRow("blank lines skipped") << QByteArray("\r\n\"a.com\",\r\n\r\n  \r\n\"b.com\",\r\n\n")
                                             << QStringList{"a.com", "b.com"} << QStringList();
        QTest::newRow("neither form") << QByteArray("a.com\r\n\"b.com\",\r\n") << QStringList()
                                      << QStringList{"a.com", "\"b.com\","};
        QTest::newRow("older form, no rule text") << QByteArray("(^|\\.)a\\.com\r\n") << QStringList()
                                                  << QStringList{"(^|\\.)a\\.com"};
        QTest::newRow("backslash line kept aside")
            << QByteArray("\"a.example\",\r\n\"b.example\\\",\r\n\"c.example\",\r\n")
            << QStringList{"a.example", "c.example"} << QStringList{"\"b.example\\\","};
        QTest::newRow("space inside") << QByteArray("\"a b\",\r\n\"c.com\",\r\n") << QStringList{"c.com"}
                                      << QStringList{"\"a b\","};
        QTest::newRow("spaces around") << QByteArray("  \"a.com\",  \r\n") << QStringList{"a.com"} << QStringList();
        QTest::newRow("over 32 characters") << ("\"" + longDomain.toUtf8() + "\",\r\n") << QStringList{longDomain}
                                            << QStringList();
        QTest::newRow("all rule characters") << QByteArray("\"https://a-b.c_d~e:8/f?g=h&i#j@k\",\r\n")
                                             << QStringList{"https://a-b.c_d~e:8/f?g=h&i#j@k"} << QStringList();
        QTest::newRow("not UTF-8") << QByteArray("\"a.com\",\r\n\"\xff\xfe.com\",\r\n") << QStringList{"a.com"}
                                   << QStringList{QString::fromUtf8("\"\xff\xfe.com\",")};
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf\"a.com\",\r\n") << QStringList{"a.com"}
                                         << QStringList();
        QTest::newRow("lone CR stays in the line") << QByteArray("\"a.com\",\r\"b.com\",\r\n") << QStringList()
                                                   << QStringList{"\"a.com\",\r\"b.com\","};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        const SmartUrlFile::Contents contents = SmartUrlFile::parse(bytes);
        QTEST(contents.domains, "domains");
        QTEST(contents.dropped, "dropped");
    }

    void format()
    {
        QCOMPARE(SmartUrlFile::format({}), QByteArray());
        QCOMPARE(SmartUrlFile::format({"a.com", "http://b.org/x?y=1"}),
                 QByteArray("\"a.com\",\r\n\"http://b.org/x?y=1\",\r\n"));
    }

    void validDomain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("domain") << "video.example.com" << true;
        QTest::newRow("address with path") << "https://a.example/x?y=1&z=2#top" << true;
        QTest::newRow("32 characters") << QString(32, u'a') << true;
        QTest::newRow("33 characters") << QString(33, u'a') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("backslash") << "a\\" << false;
        QTest::newRow("comma") << "a,b" << false;
        QTest::newRow("Chinese") << "例子.com" << false;
        QTest::newRow("line end") << "a.com\n" << false;
    }
    void validDomain()
    {
        QFETCH(QString, text);
        QTEST(SmartUrl::isValidDomain(text), "valid");
    }

    void modify_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        QTest::newRow("direct rule before the first proxy rule")
            << "d:a p:b p:c" << -1 << 0 << "n" << "d:a d:n p:b p:c" << true;
        QTest::newRow("direct rule into proxy rules only") << "p:b p:c" << -1 << 0 << "n" << "d:n p:b p:c" << true;
        QTest::newRow("proxy rule at the end") << "d:a p:b" << -1 << 1 << "n" << "d:a p:b p:n" << true;
        QTest::newRow("first rule") << "" << -1 << 1 << "n" << "p:n" << true;
        QTest::newRow("proxy to direct: end of the direct rules")
            << "d:a d:b p:c p:d" << 3 << 0 << "d" << "d:a d:b d:d p:c" << true;
        QTest::newRow("direct to proxy: end of the list") << "d:a d:b p:c" << 0 << 1 << "a" << "d:b p:c p:a" << true;
        QTest::newRow("same strategy keeps its place") << "p:a p:b p:c" << 1 << 1 << "x" << "p:a p:x p:c" << true;
        QTest::newRow("unchanged") << "d:a p:b" << 1 << 1 << "b" << "d:a p:b" << false;
        QTest::newRow("position at the length") << "d:a p:b" << 2 << 1 << "x" << "d:a p:b" << false;
        QTest::newRow("position below -1") << "d:a p:b" << -2 << 1 << "x" << "d:a p:b" << false;
        QTest::newRow("unknown strategy") << "d:a" << -1 << 2 << "x" << "d:a" << false;
    }
    void modify()
    {
        QFETCH(QString, before);
        QFETCH(int, index);
        QFETCH(int, strategy);
        QFETCH(QString, domain);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        start(rulesOf(before));
        QCOMPARE(m_rules->modify(index, strategy, domain), changed);
        QCOMPARE(describe(m_rules->rules()), after);
        // The files hold the list, each strategy in list order.
        QVERIFY(loadController() == !after.isEmpty());
        QCOMPARE(describe(m_rules->rules()), after);
    }

    // Nothing is written for an edit that changes nothing: a removed file stays removed.
    void unchangedSaveWritesNothing()
    {
        start({direct("a"), proxied("b")});
        QVERIFY(QFile::remove(path(0)));
        QVERIFY(QFile::remove(path(1)));
        QVERIFY(!m_rules->modify(0, SmartUrl::kDirect, "a"));
        QVERIFY(!QFile::exists(path(0)));
        QVERIFY(!QFile::exists(path(1)));
    }

    void deleteAt_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("removed");
        QTest::newRow("0 and 2 of three") << QList<int>{0, 2} << "p:b" << true;
        QTest::newRow("ascending or not") << QList<int>{2, 0} << "p:b" << true;
        QTest::newRow("a position twice") << QList<int>{2, 2} << "d:a p:b" << true;
        QTest::newRow("twice among others") << QList<int>{1, 1, 0} << "p:c" << true;
        QTest::newRow("outside the list") << QList<int>{-1, 5} << "d:a p:b p:c" << false;
        QTest::newRow("outside and inside") << QList<int>{-1, 1, 3} << "d:a p:c" << true;
        QTest::newRow("none") << QList<int>() << "d:a p:b p:c" << false;
        QTest::newRow("all") << QList<int>{0, 1, 2} << "" << true;
    }
    void deleteAt()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QString, after);
        start({direct("a"), proxied("b"), proxied("c")});
        QTEST(m_rules->deleteAt(positions), "removed");
        QCOMPARE(describe(m_rules->rules()), after);
        loadController();
        QCOMPARE(describe(m_rules->rules()), after);
    }

    void fileBytesExactly()
    {
        start({});
        QVERIFY(m_rules->modify(-1, SmartUrl::kProxy, "p1.example"));
        QVERIFY(m_rules->modify(-1, SmartUrl::kDirect, "d1.example"));
        QVERIFY(m_rules->modify(-1, SmartUrl::kProxy, "https://p2.example/a?b=c"));
        QCOMPARE(fileBytes(path(0)), QByteArray("\"d1.example\",\r\n"));
        QCOMPARE(fileBytes(path(1)), QByteArray("\"p1.example\",\r\n\"https://p2.example/a?b=c\",\r\n"));
        // An empty strategy gives an empty file.
        QVERIFY(m_rules->deleteAt({0}));
        QCOMPARE(fileBytes(path(0)), QByteArray(""));
        QCOMPARE(fileBytes(path(1)), QByteArray("\"p1.example\",\r\n\"https://p2.example/a?b=c\",\r\n"));
    }

    void loadValue()
    {
        QVERIFY(!loadController()); // no files: false, which is an answer, not a failure
        QVERIFY(m_rules->rules().isEmpty());
        writeBytes(path(0), "\r\n\r\n");
        writeBytes(path(1), "not a rule list\r\n");
        QVERIFY(!loadController());
        writeBytes(path(1), "\"b.com\",\r\n");
        writeBytes(path(0), "\"a.com\",\n");
        QVERIFY(loadController());
        QCOMPARE(describe(m_rules->rules()), "d:a.com p:b.com"); // direct rules first
    }

    // Lines that are no rule stay out of the list and the rewritten file, and the file as it
    // was is copied aside once, before its first rewrite; a clean file gets no copy.
    void droppedLinesKeptAside()
    {
        const QByteArray broken("\"a.example\",\r\n\"b.example\\\",\r\n");
        writeBytes(path(1), broken);
        writeBytes(path(0), "\"d.example\",\r\n");
        QVERIFY(loadController());
        QCOMPARE(describe(m_rules->rules()), "d:d.example p:a.example");
        QVERIFY(!QFile::exists(path(1) + ".bak")); // loading alone changes nothing
        QCOMPARE(fileBytes(path(1)), broken);

        QVERIFY(m_rules->modify(-1, SmartUrl::kProxy, "c.example"));
        QCOMPARE(fileBytes(path(1) + ".bak"), broken);
        QCOMPARE(fileBytes(path(1)), QByteArray("\"a.example\",\r\n\"c.example\",\r\n"));
        QVERIFY(!QFile::exists(path(0) + ".bak"));

        // The copy keeps the lost line through later rewrites.
        QVERIFY(m_rules->deleteAt({2}));
        QCOMPARE(fileBytes(path(1) + ".bak"), broken);
        QCOMPARE(fileBytes(path(1)), QByteArray("\"a.example\",\r\n"));
    }

    // Without its copy a file that held lines that are no rule is not replaced.
    void noCopyNoRewrite()
    {
        const QByteArray broken("\"a.example\",\r\n\"b.example\\\",\r\n");
        writeBytes(path(1), broken);
        QVERIFY(QDir().mkpath(path(1) + ".bak")); // the copy cannot be written
        QVERIFY(loadController());
        QVERIFY(m_rules->modify(-1, SmartUrl::kProxy, "c.example"));
        QCOMPARE(fileBytes(path(1)), broken);
        QCOMPARE(fileBytes(path(0)), QByteArray("")); // the other file is written as usual
    }

    // A file in neither form is kept aside whole before the list replaces it.
    void foreignFileKeptAside()
    {
        const QByteArray foreign("# my notes\r\nexample.com\r\n");
        writeBytes(path(0), foreign);
        QVERIFY(!loadController());
        QVERIFY(m_rules->modify(-1, SmartUrl::kDirect, "a.example"));
        QCOMPARE(fileBytes(path(0) + ".bak"), foreign);
        QCOMPARE(fileBytes(path(0)), QByteArray("\"a.example\",\r\n"));
    }

    void selection()
    {
        start({direct("a"), proxied("b"), proxied("c")});
        QVERIFY(!m_rules->selecting());
        m_rules->toggleSelected(0); // outside selection mode: nothing
        QVERIFY(m_rules->selected().isEmpty());
        m_rules->startSelection(1);
        QVERIFY(m_rules->selecting());
        QCOMPARE(m_rules->selected(), QList<int>{1});
        m_rules->toggleSelected(2);
        m_rules->toggleSelected(0);
        m_rules->toggleSelected(7);
        QCOMPARE(m_rules->selected(), (QList<int>{0, 1, 2}));
        m_rules->toggleSelected(1);
        QCOMPARE(m_rules->selected(), (QList<int>{0, 2}));
        awaitTask(m_rules->deleteSelected());
        QVERIFY(!m_rules->selecting());
        QVERIFY(m_rules->selected().isEmpty());
        QCOMPARE(describe(m_rules->rules()), "p:b");

        // Closing leaves the rules; deleting with nothing selected leaves selection mode too.
        m_rules->startSelection(0);
        m_rules->endSelection();
        QVERIFY(!m_rules->selecting());
        m_rules->startSelection(0);
        m_rules->toggleSelected(0);
        awaitTask(m_rules->deleteSelected());
        QVERIFY(!m_rules->selecting());
        QCOMPARE(describe(m_rules->rules()), "p:b");
    }

    void editorOpens_data()
    {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("strategy");
        QTest::newRow("new") << QVariantMap() << true << "" << 1;
        QTest::newRow("direct rule") << QVariantMap{{"index", 0}} << false << "a.example" << 0;
        QTest::newRow("proxy rule") << QVariantMap{{"index", 1}} << false << "b.example" << 1;
        QTest::newRow("past the end") << QVariantMap{{"index", 2}} << true << "" << 1;
        QTest::newRow("negative") << QVariantMap{{"index", -1}} << true << "" << 1;
        QTest::newRow("not a number") << QVariantMap{{"index", "x"}} << true << "" << 1;
    }
    void editorOpens()
    {
        QFETCH(QVariantMap, args);
        start({direct("a.example"), proxied("b.example")});
        m_rules->setEditingStrategy(0); // left from an earlier editor
        const auto editor = openEditor(args);
        QTEST(editor->isNew(), "isNew");
        QTEST(editor->domain(), "domain");
        QTEST(m_rules->editingStrategy(), "strategy");
    }

    void editorRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("space") << "a b";
        QTest::newRow("quote") << "a\"b";
        QTest::newRow("Chinese") << "例子.com";
        QTest::newRow("backslash") << "a.example\\";
        QTest::newRow("33 characters") << QString(33, u'a');
    }
    void editorRefuses()
    {
        QFETCH(QString, text);
        start({proxied("b.example")});
        const auto editor = openEditor();
        QVERIFY(!awaitTask(editor->save(text)));
        QCOMPARE(m_messenger.shown, QStringList{SmartUrlEditController::kInvalidText});
        QCOMPARE(m_left, 0);
        QCOMPARE(describe(m_rules->rules()), "p:b.example");
    }

    // A rule longer than the editor takes shows whole and is refused, not cut.
    void longRuleRefusedWhole()
    {
        const QString longDomain = QStringLiteral("a-very-long-subdomain-name.example.com");
        start({proxied(longDomain)});
        const auto editor = openEditor({{"index", 0}});
        QCOMPARE(editor->domain(), longDomain);
        QVERIFY(!awaitTask(editor->save(longDomain)));
        QCOMPARE(m_messenger.shown, QStringList{SmartUrlEditController::kInvalidText});
        QCOMPARE(describe(m_rules->rules()), "p:" + longDomain);
    }

    void editorSaves()
    {
        start({direct("a.example"), proxied("b.example")});
        auto editor = openEditor();
        m_rules->setEditingStrategy(SmartUrl::kDirect);
        QVERIFY(awaitTask(editor->save("n.example")));
        QCOMPARE(describe(m_rules->rules()), "d:a.example d:n.example p:b.example");
        QCOMPARE(m_left, 1);
        QVERIFY(!editor->busy());

        editor = openEditor({{"index", 2}});
        m_rules->setEditingStrategy(SmartUrl::kDirect);
        QVERIFY(awaitTask(editor->save("b.example")));
        QCOMPARE(describe(m_rules->rules()), "d:a.example d:n.example d:b.example");
        QCOMPARE(fileBytes(path(1)), QByteArray(""));
        QCOMPARE(m_left, 2);
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // On a live smart-mode connection a save restarts the mode once the files hold the edit,
    // and the editor leaves after it; in global mode the connection is left alone.
    void saveOnLiveConnection_data()
    {
        QTest::addColumn<bool>("smart");
        QTest::addColumn<QStringList>("modeLog");
        QTest::newRow("smart") << true << QStringList{"http:setMode all", "http:setMode smart"};
        QTest::newRow("global") << false << QStringList();
    }
    void saveOnLiveConnection()
    {
        QFETCH(bool, smart);
        connectVpn(smart ? ProxyMode::smart : ProxyMode::all);
        const auto editor = openEditor();
        auto saving = editor->save("n.example");
        QCOMPARE(fileBytes(path(1)), QByteArray("\"n.example\",\r\n")); // before the mode restarts
        QCOMPARE(editor->busy(), smart);
        QVERIFY(awaitTask(std::move(saving)));
        QTEST(m_log, "modeLog");
        QCOMPARE(m_left, 1);
        QVERIFY(!editor->busy());
        QVERIFY(m_vpn->isConnected());

        m_log.clear();
        m_rules->startSelection(0);
        awaitTask(m_rules->deleteSelected());
        QTEST(m_log, "modeLog");
        QVERIFY(m_rules->rules().isEmpty());
    }

    // A deletion while the mode restarts for an earlier one (which may have read the files
    // already) gets a restart of its own after it.
    void overlappingDeletions()
    {
        connectVpn(ProxyMode::smart);
        m_rules->modify(-1, SmartUrl::kProxy, "a.example");
        m_rules->modify(-1, SmartUrl::kProxy, "b.example");
        m_log.clear();
        m_rules->startSelection(0);
        auto first = m_rules->deleteSelected();
        // Into the second switch, which has read the files: events run only until it starts.
        QVERIFY(QTest::qWaitFor([this] { return m_log.size() == 2; }));
        m_rules->startSelection(0);
        auto second = m_rules->deleteSelected();
        awaitTask(std::move(second));
        awaitTask(std::move(first));
        QCOMPARE(m_log, (QStringList{"http:setMode all", "http:setMode smart", "http:setMode all", "http:setMode smart"}));
        QVERIFY(m_rules->rules().isEmpty());
    }

    // The editor closed while the mode restarts touches nothing afterwards.
    void editorGoneDuringSave()
    {
        connectVpn(ProxyMode::smart);
        auto editor = openEditor();
        auto saving = editor->save("n.example");
        editor.reset();
        QVERIFY(awaitTask(std::move(saving)));
        QCOMPARE(m_left, 0);
        QCOMPARE(describe(m_rules->rules()), "p:n.example");
    }
};

QTEST_GUILESS_MAIN(TestSmartUrlRules)
#include "tst_smart_url_rules.moc"
