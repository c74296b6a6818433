// The colour scheme stays readable in both themes: every text colour stands out from the colour it
// is drawn on, and a modal's backdrop darkens the window in the dark theme too.
#include "app/theme.h"

#include <QTest>
#include <cmath>

namespace {
double luminance(const QColor &c)
{
    const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor role(const Theme &theme, const char *name)
{
    const QVariant v = theme.property(name);
    if (!v.isValid())
        qFatal("no colour role %s", name);
    return v.value<QColor>();
}
} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void textStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("under");
        const QList<std::pair<QByteArray, QByteArray>> pairs = {
            {"onPrimary", "primary"},
            {"onPrimaryContainer", "primaryContainer"},
            {"onSecondary", "secondary"},
            {"onSecondaryContainer", "secondaryContainer"},
            {"onTertiary", "tertiary"},
            {"onTertiaryContainer", "tertiaryContainer"},
            {"onError", "error"},
            {"onErrorContainer", "errorContainer"},
            {"onSurface", "background"},
            {"onSurface", "surface"},
            {"onSurface", "surfaceContainerHighest"},
            {"onSurfaceVariant", "surfaceVariant"},
            {"primary", "background"},
            {"error", "surface"},
        };
        for (const bool dark : {false, true})
            for (const auto &[content, under] : pairs)
                QTest::addRow("%s %s on %s", dark ? "dark" : "light", content.constData(), under.constData())
                    << dark << content << under;
    }

    void textStandsOut()
    {
        QFETCH(bool, dark);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, under);
        const Theme theme(dark);
        const double ratio = contrast(role(theme, content), role(theme, under));
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    // Surface levels go one way: away from the background as the level rises (lighter in the
    // dark theme, darker in the light one).
    void surfaceLevelsAreOrdered_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void surfaceLevelsAreOrdered()
    {
        QFETCH(bool, dark);
        const Theme theme(dark);
        const char *levels[] = {"surfaceContainerLowest", "surfaceContainerLow", "surfaceContainer",
                                "surfaceContainerHigh", "surfaceContainerHighest"};
        for (size_t i = 1; i < std::size(levels); ++i) {
            const double lower = luminance(role(theme, levels[i - 1])), higher = luminance(role(theme, levels[i]));
            QVERIFY2(dark ? higher > lower : higher < lower, levels[i]);
        }
    }

    void backdropDarkens_data() { surfaceLevelsAreOrdered_data(); }

    void backdropDarkens()
    {
        QFETCH(bool, dark);
        const Theme theme(dark);
        QVERIFY(luminance(theme.scrim()) < luminance(theme.background()));
        QVERIFY(luminance(theme.scrim()) < 0.01);
    }

    void alphaKeepsTheColour_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<float>("expected");
        QTest::newRow("faint") << QColor(0x22795A) << 0.12 << 0.12f;
        QTest::newRow("from translucent") << QColor(10, 20, 30, 40) << 0.5 << 0.5f;
        QTest::newRow("clamped above") << QColor(0x22795A) << 1.5 << 1.0f;
        QTest::newRow("clamped below") << QColor(0x22795A) << -1.0 << 0.0f;
    }

    void alphaKeepsTheColour()
    {
        QFETCH(QColor, color);
        QFETCH(double, alpha);
        QFETCH(float, expected);
        const QColor c = Theme::alpha(color, alpha);
        QCOMPARE(c.rgb(), color.rgb());
        QVERIFY2(std::abs(c.alphaF() - expected) < 0.001f, qPrintable(QString::number(c.alphaF())));
    }

    // The tertiary roles are a hue of their own, not another shade of the seed.
    void tertiaryHasItsOwnHue()
    {
        const Theme theme(false);
        const double apart = std::abs(theme.tertiary().hslHueF() - theme.primary().hslHueF());
        QVERIFY(std::min(apart, 1.0 - apart) > 0.1);
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
