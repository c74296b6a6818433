#include "app/theme.h"

#include <algorithm>
#include <cmath>

namespace {
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double lightnessOf(const QColor &c)
{
    const double y = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}
} // namespace

Theme::Theme(bool dark, QObject *parent) : QObject(parent), m_dark(dark) {}

void Theme::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit changed();
}

QColor Theme::alpha(const QColor &color, double alpha)
{
    QColor c = color;
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor Theme::tone(int lightness, double chromaScale) const
{
    return toneAt(seed().hslHueF(), chromaScale, lightness);
}

QColor Theme::toneAt(double hue, double chromaScale, int lightness) const
{
    hue -= std::floor(hue);
    const double saturation = std::clamp(seed().hslSaturationF() * chromaScale, 0.0, 1.0);
    // Find the HSL lightness that gives the wanted perceptual lightness.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        if (lightnessOf(QColor::fromHslF(float(hue), float(saturation), float(mid))) < lightness)
            lo = mid;
        else
            hi = mid;
    }
    return QColor::fromHslF(float(hue), float(saturation), float((lo + hi) / 2));
}
