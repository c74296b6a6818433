#pragma once
#include <QColor>
#include <QObject>

// Light and dark colour schemes generated from one seed colour, in tones of its hue, with the
// type scale and spacing steps every screen draws with.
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
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)

    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor disabledContent READ disabledContent NOTIFY changed)
    Q_PROPERTY(QColor disabledContainer READ disabledContainer NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)

    // Type scale, in pixels, named by what the text is.
    Q_PROPERTY(int fontLabelXSmall READ fontLabelXSmall CONSTANT)
    Q_PROPERTY(int fontLabelSmall READ fontLabelSmall CONSTANT)
    Q_PROPERTY(int fontLabel READ fontLabel CONSTANT)
    Q_PROPERTY(int fontBodySmall READ fontBodySmall CONSTANT)
    Q_PROPERTY(int fontBody READ fontBody CONSTANT)
    Q_PROPERTY(int fontBodyLarge READ fontBodyLarge CONSTANT)
    Q_PROPERTY(int fontTitleSmall READ fontTitleSmall CONSTANT)
    Q_PROPERTY(int fontTitle READ fontTitle CONSTANT)
    Q_PROPERTY(int fontTitleLarge READ fontTitleLarge CONSTANT)
    Q_PROPERTY(int fontHeadlineSmall READ fontHeadlineSmall CONSTANT)
    Q_PROPERTY(int fontHeadline READ fontHeadline CONSTANT)
    Q_PROPERTY(int fontHeadlineLarge READ fontHeadlineLarge CONSTANT)
    Q_PROPERTY(int fontDisplaySmall READ fontDisplaySmall CONSTANT)
    Q_PROPERTY(int fontDisplay READ fontDisplay CONSTANT)

    // Spacing steps, in pixels, for gaps, margins and paddings.
    Q_PROPERTY(int spacingXXSmall READ spacingXXSmall CONSTANT)
    Q_PROPERTY(int spacingXSmall READ spacingXSmall CONSTANT)
    Q_PROPERTY(int spacingSmall READ spacingSmall CONSTANT)
    Q_PROPERTY(int spacingMedium READ spacingMedium CONSTANT)
    Q_PROPERTY(int spacingLarge READ spacingLarge CONSTANT)
    Q_PROPERTY(int spacingXLarge READ spacingXLarge CONSTANT)
    Q_PROPERTY(int spacingXXLarge READ spacingXXLarge CONSTANT)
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
    QColor secondary() const { return tone(m_dark ? 80 : 40, kSecondaryChroma); }
    QColor onSecondary() const { return tone(m_dark ? 20 : 100, kSecondaryChroma); }
    QColor secondaryContainer() const { return tone(m_dark ? 30 : 90, kSecondaryChroma); }
    QColor onSecondaryContainer() const { return tone(m_dark ? 90 : 10, kSecondaryChroma); }
    QColor tertiary() const { return tertiaryTone(m_dark ? 80 : 40); }
    QColor onTertiary() const { return tertiaryTone(m_dark ? 20 : 100); }
    QColor tertiaryContainer() const { return tertiaryTone(m_dark ? 30 : 90); }
    QColor onTertiaryContainer() const { return tertiaryTone(m_dark ? 90 : 10); }
    // The error family is the same red for every seed, so a fault never looks like a brand colour.
    QColor error() const { return m_dark ? QColor(0xFFB4AB) : QColor(0xBA1A1A); }
    QColor onError() const { return m_dark ? QColor(0x690005) : QColor(0xFFFFFF); }
    QColor errorContainer() const { return m_dark ? QColor(0x93000A) : QColor(0xFFDAD6); }
    QColor onErrorContainer() const { return m_dark ? QColor(0xFFDAD6) : QColor(0x410002); }
    // A middling grade between good (primary) and bad (error), readable on both backgrounds.
    QColor warning() const { return QColor(0xE8B76D); }

    QColor background() const { return neutral(m_dark ? 6 : 98); }
    QColor surface() const { return neutral(m_dark ? 10 : 96); }
    QColor surfaceDim() const { return neutral(m_dark ? 6 : 87); }
    QColor surfaceBright() const { return neutral(m_dark ? 24 : 98); }
    QColor surfaceContainerLowest() const { return neutral(m_dark ? 4 : 100); }
    QColor surfaceContainerLow() const { return neutral(m_dark ? 10 : 96); }
    QColor surfaceContainer() const { return neutral(m_dark ? 12 : 94); }
    QColor surfaceContainerHigh() const { return neutral(m_dark ? 17 : 92); }
    QColor surfaceContainerHighest() const { return neutral(m_dark ? 22 : 90); }
    QColor surfaceVariant() const { return tone(m_dark ? 30 : 90, 0.12); }
    QColor onSurface() const { return neutral(m_dark ? 90 : 10); }
    QColor onSurfaceVariant() const { return tone(m_dark ? 80 : 30, 0.12); }
    QColor outline() const { return tone(m_dark ? 60 : 50, 0.1); }
    QColor outlineVariant() const { return tone(m_dark ? 30 : 80, 0.1); }
    QColor disabledContent() const { return alpha(onSurface(), 0.38); }
    QColor disabledContainer() const { return alpha(onSurface(), 0.12); }
    // Laid over the window behind a modal: it darkens in both themes.
    QColor scrim() const { return QColor(0, 0, 0); }

    int fontLabelXSmall() const { return 10; }
    int fontLabelSmall() const { return 11; }
    int fontLabel() const { return 12; }
    int fontBodySmall() const { return 13; }
    int fontBody() const { return 14; }
    int fontBodyLarge() const { return 15; }
    int fontTitleSmall() const { return 16; }
    int fontTitle() const { return 18; }
    int fontTitleLarge() const { return 20; }
    int fontHeadlineSmall() const { return 22; }
    int fontHeadline() const { return 24; }
    int fontHeadlineLarge() const { return 26; }
    int fontDisplaySmall() const { return 30; }
    int fontDisplay() const { return 32; }

    int spacingXXSmall() const { return 2; }
    int spacingXSmall() const { return 4; }
    int spacingSmall() const { return 8; }
    int spacingMedium() const { return 12; }
    int spacingLarge() const { return 16; }
    int spacingXLarge() const { return 24; }
    int spacingXXLarge() const { return 32; }

    // The colour with its alpha replaced: Theme.alpha(Theme.primary, 0.12).
    Q_INVOKABLE static QColor alpha(const QColor &color, double alpha);

    // A colour of the seed's hue with the given perceptual lightness (CIE L*, 0-100).
    QColor tone(int lightness, double chromaScale = 1.0) const;

signals:
    void changed();

private:
    static constexpr double kSecondaryChroma = 0.25;

    QColor pick(int lightTone, int darkTone) const { return tone(m_dark ? darkTone : lightTone); }
    QColor neutral(int lightness) const { return tone(lightness, 0.06); }
    // The tertiary hue sits a sixth of the circle from the seed's, with less chroma.
    QColor tertiaryTone(int lightness) const { return toneAt(seed().hslHueF() + 1.0 / 6, 0.4, lightness); }
    QColor toneAt(double hue, double chromaScale, int lightness) const;

    bool m_dark;
};
