#pragma once
#include <QString>

// The measures of the network test, their grades and their log lines.
namespace NetworkTestGrades {
enum Grade { notMeasured = 0, poor = 1, fair = 2, good = 3 };

// Ten echoes: L the mean round trip of the answered ones in ms (1000 without any), P the share
// lost in percent, always out of ten.
struct Echoes
{
    static constexpr int kAttempts = 10;
    qint64 totalMs = 0;
    int answered = 0;

    void add(qint64 ms)
    {
        totalMs += ms;
        ++answered;
    }
    double latency() const { return answered > 0 ? double(totalMs) / answered : 1000.0; }
    double loss() const { return 100.0 * (1.0 - answered / double(kAttempts)); }
};

// Poor above 990 ms or 90 % loss; fair above fairAboveMs or with any loss.
Grade echoGrade(const Echoes &echoes, double fairAboveMs);
// Bytes per millisecond, shown as KB/s; 0 for less than a millisecond.
double speed(qint64 bytes, qint64 elapsedMs);
Grade speedGrade(double kbPerSecond, double poorBelow, double fairBelow);

// What the log and the screen show of a measure: "35.00ms, 0.00%", "1234ms, 3398.06KB/s".
QString echoValue(const Echoes &echoes);
QString speedValue(qint64 elapsedMs, double kbPerSecond);
// A line of the log: "本地網路: 35.00ms, 0.00%" and a line break.
QString logLine(const QString &title, const QString &value);
} // namespace NetworkTestGrades
