// The QR item in the real window, read back by a real decoder (zbarimg) in both themes.
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/service_registry.h"
#include "app/theme.h"
#include "platform/url_launcher.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {
class NoLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};

// A link-like text of exactly length characters.
QString textOf(int length)
{
    QString text = QStringLiteral("https://kivo.test/d?c=");
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.~");
    for (int i = 0; text.size() < length; ++i)
        text += alphabet.at((i * 7 + i / 3) % alphabet.size());
    return text.left(length);
}

// The bounding box of the pixels of one colour.
QRect boxOf(const QImage &image, QRgb color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    ServiceRegistry m_registry;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<KivoApp> m_app;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QQuickItem> m_code;

    // The item's square of the window, in device pixels.
    QImage grabTile() const
    {
        const QImage window = m_window->grabWindow();
        const qreal scale = window.devicePixelRatio();
        return window.copy(QRectF(20 * scale, 20 * scale, 480 * scale, 480 * scale).toRect()).convertToFormat(QImage::Format_RGB32);
    }

    // Grabs the item: two colours, dark modules on the light tile, whole-pixel modules with a
    // quiet zone of four, and zbarimg reads text back.
    void checkReadable(const QString &text)
    {
        m_code->setProperty("text", text);
        const int modules = m_code->property("modules").toInt();
        QVERIFY(modules > 0);

        const QImage tile = grabTile();
        QSet<QRgb> colors;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                colors.insert(tile.pixel(x, y));
        QCOMPARE(colors.size(), 2); // no module edge blended into its neighbours
        const QRgb light = tile.pixel(0, 0);
        const QRgb moduleColor = *std::find_if(colors.begin(), colors.end(), [light](QRgb c) { return c != light; });
        QVERIFY2(qGray(moduleColor) + 100 < qGray(light), qPrintable(QColor(moduleColor).name()));
        const QRect code = boxOf(tile, moduleColor);
        QCOMPARE(code.width(), code.height());
        QCOMPARE(code.width() % modules, 0);
        const int quiet = 4 * (code.width() / modules);
        QVERIFY2(code.left() >= quiet && code.top() >= quiet && tile.width() - 1 - code.right() >= quiet &&
                     tile.height() - 1 - code.bottom() >= quiet,
                 qPrintable(QStringLiteral("code at %1,%2 size %3").arg(code.left()).arg(code.top()).arg(code.width())));

        const QString path = m_dir.filePath(QStringLiteral("code.png"));
        QVERIFY(tile.save(path));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
        QVERIFY2(zbar.waitForFinished(20000), "zbarimg did not finish (is zbar-tools installed?)");
        QCOMPARE(zbar.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).chopped(1), text);
    }

private slots:
    void initTestCase()
    {
        KivoApp::prepareApplication();
        initServices(m_registry, m_dir.filePath(QStringLiteral("settings")));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_app = std::make_unique<KivoApp>(m_registry, std::make_unique<NoLauncher>());
        QVERIFY(m_app->load(*m_engine));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        m_window->resize(520, 520);

        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport \"qrc:/qml/widget\"\nQrCodeView { x: 20; y: 20; width: 480; height: 480 }",
                          QUrl(QStringLiteral("qrc:/tests/qr_scene.qml")));
        m_code.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_code, qPrintable(component.errorString()));
        m_code->setParentItem(m_window->contentItem());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase()
    {
        m_code.reset();
        m_app.reset();
        m_engine.reset();
        m_registry.clear();
    }

    void readBack_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        for (const bool dark : {false, true}) {
            const char *theme = dark ? "dark" : "light";
            for (const int length : {20, 300, 1000})
                QTest::addRow("%s, %d characters", theme, length) << dark << textOf(length);
            QTest::addRow("%s, Chinese", theme) << dark << QStringLiteral("邀請碼 KV8H2Q：https://kivo.test/分享");
        }
    }
    void readBack()
    {
        QFETCH(bool, dark);
        QFETCH(QString, text);
        m_app->theme().setDark(dark);
        checkReadable(text);
    }

    // Colours given the wrong way round still give dark modules on a light tile.
    void invertedColoursAreTurned()
    {
        const QVariant color = m_code->property("color");
        const QVariant background = m_code->property("background");
        m_code->setProperty("color", QColor(Qt::white));
        m_code->setProperty("background", QColor(0x20, 0x20, 0x20));
        checkReadable(textOf(20));
        m_code->setProperty("color", color);
        m_code->setProperty("background", background);
    }

    void noCodeWithoutText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("more than a code holds") << textOf(3000);
    }
    void noCodeWithoutText()
    {
        QFETCH(QString, text);
        m_code->setProperty("text", text);
        QCOMPARE(m_code->property("modules").toInt(), 0);
        const QImage shown = grabTile();
        m_code->setVisible(false);
        const QImage hidden = grabTile();
        m_code->setVisible(true);
        QCOMPARE(shown, hidden);
    }
};

QTEST_MAIN(TestQrCode)
#include "tst_qr_code.moc"
