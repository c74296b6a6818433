#pragma once
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// A QR code of a text, painted so that phones read it: whole-pixel modules, a quiet zone of at
// least four modules, and always the darker of the two colours on the modules (an inverted code
// does not scan on many phones). The tile fills the largest square that fits, with the code
// centred in it; nothing is drawn while there is no code.
class QrCode : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY colorsChanged)
    // Modules per side; 0 when there is no code (no text, or more than a code holds).
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    static constexpr int kQuietZone = 4;

    explicit QrCode(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor background() const { return m_background; }
    void setBackground(const QColor &background);
    int modules() const { return m_code.width(); }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void colorsChanged();

private:
    void applyColors();

    QString m_text;
    QColor m_color = Qt::black;
    QColor m_background = Qt::white;
    QImage m_code; // one pixel per module: index 0 light, 1 dark
};
