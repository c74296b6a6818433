// Markup in a server's text stays text: every screenshot scene is shown with a text holding an
// <img> that points at a loopback listener and a <b>, given to every text element. Nothing may
// ask the listener for the image, and each element must be as wide as the literal text.
#include "app/app_alert_dialog.h"
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "platform/url_launcher.h"
#include "test_ops.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Answers every GET with 404 and counts the paths asked for.
class CountingListener : public QTcpServer
{
public:
    CountingListener()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QList<QByteArray> line = socket->readLine().split(' ');
                    if (line.size() >= 2)
                        ++m_hits[QString::fromLatin1(line.at(1))];
                    socket->readAll();
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int hits(const QString &path) const { return m_hits.value(path); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

private:
    QHash<QString, int> m_hits;
};

// Written in the client's QML (or a scene), not inside a control of the Qt style: those show our
// own texts (placeholders, the labels of buttons that take the control's text).
bool ours(QQuickItem *item)
{
    const QQmlContext *context = qmlContext(item);
    return context && !context->baseUrl().path().contains(QLatin1String("/QtQuick/"));
}

// The text elements under item: Text (Label, AppText, AppLabel), TextEdit, and the tab buttons
// (their labels are server names: node groups).
void collectTexts(QQuickItem *item, QList<QQuickItem *> &out)
{
    const bool shows = item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTabButton");
    if (shows && ours(item))
        out.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, out);
}

// A scene that only holds a bare Text: what every text element would be without the plain default.
const QByteArray kBareText = "import QtQuick\nItem { Text {} }\n";
// Long enough for the scenes' own timers and loaders (the screenshots wait as long at most).
constexpr int kSettleMs = 1500;
} // namespace

class TestPlainTextScenes : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    CountingListener m_listener;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<KivoApp> m_app;
    std::unique_ptr<TestOps> m_ops;
    QQuickWindow *m_window = nullptr;

    QString serverText(const QString &path) const
    {
        return QStringLiteral("節點<b>粗體</b><img src=\"%1\">名稱").arg(m_listener.url(path));
    }

    // Gives the text to every text element in the window, including those shown since last time.
    void giveEveryText(const QString &text, QList<QPointer<QQuickItem>> &given)
    {
        QList<QQuickItem *> texts;
        collectTexts(m_window->contentItem(), texts);
        for (QQuickItem *item : std::as_const(texts)) {
            if (item->property("text").toString() == text)
                continue;
            item->setProperty("text", text);
            given.append(item);
        }
    }

private slots:
    void initTestCase()
    {
        KivoApp::prepareApplication();
        QVERIFY(m_listener.listen(QHostAddress::LocalHost));
        ServiceRegistry &registry = ServiceRegistry::instance();
        initServices(registry, m_settings.path());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_app = std::make_unique<KivoApp>(registry, std::make_unique<DesktopUrlLauncher>());
        m_ops = std::make_unique<TestOps>(nullptr);
        m_ops->setUi({m_app->router(), *registry.find<AppAlertDialog>(), *registry.find<NoticeMessenger>()});
        TestOps::provide(m_ops.get());
        QVERIFY(m_app->load(*m_engine));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        m_window->resize(960, 680);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        m_engine.reset();
        m_app.reset();
    }

    void scene_data()
    {
        QTest::addColumn<QString>("scene"); // a file of tests/qml/scenes; empty: the bare Text
        QTest::addColumn<bool>("plain");
        QTest::newRow("control: bare Text renders markup") << QString() << false;
        const QDir dir(QStringLiteral(KIVO_SOURCE_DIR "/tests/qml/scenes"));
        const QStringList files = dir.entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << dir.filePath(file) << true;
    }

    void scene()
    {
        QFETCH(QString, scene);
        QFETCH(bool, plain);
        const QString path = QStringLiteral("/%1.png").arg(scene.isEmpty() ? QStringLiteral("bare") : QFileInfo(scene).baseName());
        const QString text = serverText(path);

        QQmlComponent component(m_engine.get());
        if (scene.isEmpty())
            component.setData(kBareText, QUrl(QStringLiteral("bare.qml")));
        else
            component.loadUrl(QUrl::fromLocalFile(scene));
        std::unique_ptr<QObject> object(component.create(m_engine->rootContext()));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(object.get());
        QVERIFY(root);
        root->setParentItem(m_window->contentItem());
        root->setSize(m_window->contentItem()->size());

        // Texts shown later (loaders, list delegates, dialogs) get it as they appear.
        QList<QPointer<QQuickItem>> given;
        QSignalSpy frames(m_window, &QQuickWindow::frameSwapped);
        QElapsedTimer settling;
        settling.start();
        do {
            giveEveryText(text, given);
            frames.wait(100);
        } while (settling.elapsed() < kSettleMs);
        giveEveryText(text, given);
        QVERIFY(!given.isEmpty());

        // Shown literally: as wide as the whole text in its font, markup and all (editors wrap
        // theirs to their width).
        QStringList rendered;
        for (const QPointer<QQuickItem> &item : std::as_const(given)) {
            if (!item || !item->inherits("QQuickText") || !item->isVisible() || item->width() <= 0)
                continue;
            const double literal = QFontMetricsF(item->property("font").value<QFont>()).horizontalAdvance(text);
            const double width = item->implicitWidth();
            if (width < literal * 0.95)
                rendered << QStringLiteral("%1 \"%2\" in %5: %3 of %4 px")
                                .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                                .arg(width)
                                .arg(literal)
                                .arg(item->parentItem() ? QString::fromLatin1(item->parentItem()->metaObject()->className()) : QString());
        }
        if (!plain) {
            QTRY_VERIFY(m_listener.hits(path) > 0);
        } else {
            // A bare Text asked for after the scene is fetched after anything the scene asked for.
            QQmlComponent probe(m_engine.get());
            probe.setData(kBareText, QUrl(QStringLiteral("probe.qml")));
            std::unique_ptr<QObject> probeObject(probe.create(m_engine->rootContext()));
            auto *probeRoot = qobject_cast<QQuickItem *>(probeObject.get());
            QVERIFY(probeRoot);
            probeRoot->setParentItem(m_window->contentItem());
            const QString probePath = path + QStringLiteral(".probe");
            probeRoot->childItems().constFirst()->setProperty("text", serverText(probePath));
            QTRY_VERIFY(m_listener.hits(probePath) > 0);
            QVERIFY2(m_listener.hits(path) == 0, qPrintable(rendered.join(QStringLiteral("; "))));
        }

        if (plain)
            QVERIFY2(rendered.isEmpty(), qPrintable(rendered.join(QStringLiteral("; "))));
        else
            QVERIFY(!rendered.isEmpty());
    }
};

QTEST_MAIN(TestPlainTextScenes)
#include "tst_plain_text_scenes.moc"
