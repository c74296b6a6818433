#pragma once
#include <QColor>
#include <QObject>

// Light and dark colour schemes generated from one seed colour, in tones of its hue.
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
public:
    static constexpr QRgb kSeed = 0xFF22795A;

    explicit Theme(bool dark, QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QColor seed() const { return QColor::fromRgba(kSeed); }

    QColor primary() const { return pick(40, 80); }
    QColor onPrimary() const { return pick(100, 20); }
    QColor primaryContainer() const { return pick(90, 30); }
    QColor onPrimaryContainer() const { return pick(10, 90); }
    QColor secondary() const { return tone(m_dark ? 80 : 40, 0.25); }
    QColor onSecondary() const { return tone(m_dark ? 20 : 100, 0.25); }
    QColor secondaryContainer() const { return tone(m_dark ? 30 : 90, 0.25); }
    QColor background() const { return neutral(m_dark ? 6 : 98); }
    QColor surface() const { return neutral(m_dark ? 10 : 96); }
    QColor surfaceVariant() const { return tone(m_dark ? 30 : 90, 0.12); }
    QColor onSurface() const { return neutral(m_dark ? 90 : 10); }
    QColor onSurfaceVariant() const { return tone(m_dark ? 80 : 30, 0.12); }
    QColor outline() const { return tone(m_dark ? 60 : 50, 0.1); }
    QColor outlineVariant() const { return tone(m_dark ? 30 : 80, 0.1); }
    QColor error() const { return m_dark ? QColor(0xFFB4AB) : QColor(0xBA1A1A); }

    // A colour of the seed's hue with the given perceptual lightness (CIE L*, 0-100).
    QColor tone(int lightness, double chromaScale = 1.0) const;

signals:
    void changed();

private:
    QColor pick(int lightTone, int darkTone) const { return tone(m_dark ? darkTone : lightTone); }
    QColor neutral(int lightness) const { return tone(lightness, 0.06); }

    bool m_dark;
};
