// The payment screen's code: encoding a 1000-character text and painting it on a 322-pixel tile
// (the item as the screen uses it), against painting a plain image of the same size, in the same
// run.
#include "app/qr_code.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {
constexpr int kSide = 322;
constexpr int kRounds = 5;
constexpr int kCodes = 200;

// A payment address of exactly length characters; variant makes each text differ.
QString addressOf(int length, int variant)
{
    QString text = QStringLiteral("https://pay.kivo.test/pay/KV%1?sign=").arg(variant, 8, 10, QLatin1Char('0'));
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    for (int i = 0; text.size() < length; ++i)
        text += alphabet.at((i * 7 + variant) % alphabet.size());
    return text.left(length);
}

// Microseconds per code: a new text each time, so that every round encodes.
double ours(const QStringList &texts)
{
    QrCode code;
    code.setSize(QSizeF(kSide, kSide));
    QImage target(kSide, kSide, QImage::Format_RGB32);
    QElapsedTimer timer;
    timer.start();
    for (const QString &text : texts) {
        code.setText(text);
        QPainter painter(&target);
        code.paint(&painter);
    }
    return double(timer.nsecsElapsed()) / 1000.0 / double(texts.size());
}

double plain(int count)
{
    QImage source(kSide, kSide, QImage::Format_RGB32);
    source.fill(Qt::white);
    QImage target(kSide, kSide, QImage::Format_RGB32);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        QPainter painter(&target);
        painter.drawImage(QPoint(0, 0), source);
    }
    return double(timer.nsecsElapsed()) / 1000.0 / double(count);
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList texts;
    for (int i = 0; i < kCodes; ++i)
        texts << addressOf(1000, i);
    {
        QrCode probe;
        probe.setText(texts.first());
        if (probe.modules() == 0) {
            std::fprintf(stderr, "no code for a 1000-character text\n");
            return 1;
        }
        std::printf("modules per side:          %d\n", probe.modules());
    }
    ours(texts); // warm-up
    plain(kCodes);
    double bestOurs = 1e12, bestPlain = 1e12;
    for (int round = 0; round < kRounds; ++round) {
        bestOurs = std::min(bestOurs, ours(texts));
        bestPlain = std::min(bestPlain, plain(kCodes));
    }
    std::printf("plain image, %d px:        %.1f us\n", kSide, bestPlain);
    std::printf("QR code, 1000 characters:  %.1f us (encode and paint)\n", bestOurs);
    std::printf("ratio (code / plain):      %.1f\n", bestOurs / bestPlain);
    return 0;
}
