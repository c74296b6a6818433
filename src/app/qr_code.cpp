#include "app/qr_code.h"

#include "util/logger.h"

#include <QPainter>
#include <qrencode.h>
#include <memory>

namespace {

QImage encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray bytes = text.toUtf8();
    // Byte mode takes any text, NUL included.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        qCWarning(lcApp) << "no QR code holds a text of" << bytes.size() << "bytes";
        return {};
    }
    QImage image(code->width, code->width, QImage::Format_Indexed8);
    image.setColorCount(2);
    for (int y = 0; y < code->width; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < code->width; ++x)
            line[x] = code->data[y * code->width + x] & 1; // bit 0: dark module
    }
    return image;
}

} // namespace

QrCode::QrCode(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Modules keep sharp edges when the texture meets the screen.
    setSmooth(false);
    setAntialiasing(false);
}

void QrCode::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_code = encode(text);
    applyColors();
    const int side = (modules() + 2 * kQuietZone) * 4;
    setImplicitSize(modules() > 0 ? side : 0, modules() > 0 ? side : 0);
    emit textChanged();
    update();
}

void QrCode::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    applyColors();
    emit colorsChanged();
    update();
}

void QrCode::setBackground(const QColor &background)
{
    if (background == m_background)
        return;
    m_background = background;
    applyColors();
    emit colorsChanged();
    update();
}

void QrCode::applyColors()
{
    if (m_code.isNull())
        return;
    const bool inverted = qGray(m_color.rgb()) > qGray(m_background.rgb());
    const QColor dark = inverted ? m_background : m_color;
    const QColor light = inverted ? m_color : m_background;
    m_code.setColorTable({light.rgba(), dark.rgba()});
}

void QrCode::paint(QPainter *painter)
{
    if (m_code.isNull())
        return;
    // Work in the texture's own pixels, so that a module is a whole number of them. The painter
    // maps item units to them by its transform, and by the image's pixel ratio where it has one.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const qreal scale = painter->worldTransform().m11() * ratio;
    painter->resetTransform();
    painter->scale(1 / ratio, 1 / ratio);
    const int width = qFloor(this->width() * scale);
    const int height = qFloor(this->height() * scale);
    const int tile = qMin(width, height);
    const int moduleSize = tile / (modules() + 2 * kQuietZone);
    if (moduleSize < 1)
        return; // too small to be read
    const QRect tileRect((width - tile) / 2, (height - tile) / 2, tile, tile);
    painter->fillRect(tileRect, m_code.color(0));
    const int codeSide = moduleSize * modules();
    const QRect codeRect(tileRect.x() + (tile - codeSide) / 2, tileRect.y() + (tile - codeSide) / 2, codeSide, codeSide);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(codeRect, m_code);
}
