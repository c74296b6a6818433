#include "controllers/network_test_grades.h"

namespace NetworkTestGrades {

Grade echoGrade(const Echoes &echoes, double fairAboveMs)
{
    const double latency = echoes.latency();
    const double loss = echoes.loss();
    if (latency > 990 || loss > 90)
        return poor;
    if (latency > fairAboveMs || loss > 0)
        return fair;
    return good;
}

double speed(qint64 bytes, qint64 elapsedMs)
{
    return elapsedMs < 1 ? 0.0 : double(bytes) / double(elapsedMs);
}

Grade speedGrade(double kbPerSecond, double poorBelow, double fairBelow)
{
    if (kbPerSecond < poorBelow)
        return poor;
    return kbPerSecond < fairBelow ? fair : good;
}

QString echoValue(const Echoes &echoes)
{
    return QString::number(echoes.latency(), 'f', 2) + QStringLiteral("ms, ") + QString::number(echoes.loss(), 'f', 2)
           + u'%';
}

QString speedValue(qint64 elapsedMs, double kbPerSecond)
{
    return QString::number(elapsedMs) + QStringLiteral("ms, ") + QString::number(kbPerSecond, 'f', 2)
           + QStringLiteral("KB/s");
}

QString logLine(const QString &title, const QString &value)
{
    return title + QStringLiteral(": ") + value + u'\n';
}

} // namespace NetworkTestGrades
