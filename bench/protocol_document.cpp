// Time to the first frame of a legal document's screen holding a 300 KB document, against one
// plain Text of the same words measured in the same window and run. Medians of the runs; the
// ratio is screen / plain Text.
//
//   bench_protocol_document [runs]
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/service_registry.h"
#include "controllers/protocol_controller.h"
#include "platform/url_launcher.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qsizetype kDocumentBytes = 300 * 1024;

// A document file of about kDocumentBytes; its words as one text.
QString writeDocument(const QString &path)
{
    const QString sentence = QStringLiteral("本服務會盡力維持線路穩定，並在維護前於應用程式內公布通知。");
    QJsonArray items;
    QString all;
    qsizetype bytes = 0;
    for (int i = 1; bytes < kDocumentBytes; ++i) {
        QString content;
        for (int j = 0; j < 20; ++j)
            content += sentence;
        const QString title = QStringLiteral("第 %1 條").arg(i);
        items.append(QJsonObject{{"title", title}, {"content", content}});
        all += title + u'\n' + content + u'\n';
        bytes += (title + content).toUtf8().size();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    file.write(QJsonDocument(items).toJson(QJsonDocument::Compact));
    return all;
}

const QByteArray kPlainText = R"(
import QtQuick
Flickable {
    property alias text: body.text
    contentHeight: body.height
    clip: true
    Text {
        id: body
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
)";

// Milliseconds from creating the item to the first frame that shows it.
double firstFrame(QQmlEngine &engine, QQuickWindow &window, QQmlComponent &component, const QVariantMap &properties)
{
    QElapsedTimer timer;
    timer.start();
    QObject *object = component.createWithInitialProperties(properties, engine.rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.contentItem()->size());
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    delete object;
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    KivoApp::prepareApplication();
    QTemporaryDir settings;
    ServiceRegistry &registry = ServiceRegistry::instance();
    initServices(registry, settings.path());
    QQmlApplicationEngine engine;
    KivoApp root(registry, std::make_unique<DesktopUrlLauncher>());
    if (!root.load(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(480, 760);
    window->findChild<QQuickItem *>(QStringLiteral("routeStack"))->setVisible(false);
    QEventLoop shown;
    QTimer::singleShot(500, &shown, &QEventLoop::quit);
    shown.exec();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.json"));
    const QString words = writeDocument(path);
    QQmlComponent page(&engine, QUrl(QStringLiteral("qrc:/qml/pages/ProtocolPage.qml")));
    QQmlComponent plain(&engine);
    plain.setData(kPlainText, QUrl(QStringLiteral("bench:plain_text.qml")));

    QList<double> pageTimes, plainTimes;
    for (int i = 0; i < runs; ++i) {
        ProtocolController document(QStringLiteral("用戶協議"), path);
        pageTimes << firstFrame(engine, *window, page, {{QStringLiteral("controller"), QVariant::fromValue(&document)}});
        plainTimes << firstFrame(engine, *window, plain, {{QStringLiteral("text"), words}});
    }
    const double s = median(pageTimes), p = median(plainTimes);
    std::printf("first frame, 480x760, median of %d runs (%s)\n", runs, qPrintable(QGuiApplication::platformName()));
    std::printf("%-34s %9.1f ms   plain Text %8.1f ms   ratio %5.2f\n", "document, 300 KB", s, p, p > 0 ? s / p : 0);
    return 0;
}
