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

QString echoLine(const QString &title, const Echoes &echoes)
{
    return title + QStringLiteral(": ") + QString::number(echoes.latency(), 'f', 2) + QStringLiteral("ms, ")
           + QString::number(echoes.loss(), 'f', 2) + QStringLiteral("%\n");
}

QString speedLine(const QString &title, qint64 elapsedMs, double kbPerSecond)
{
    return title + QStringLiteral(": ") + QString::number(elapsedMs) + QStringLiteral("ms, ")
           + QString::number(kbPerSecond, 'f', 2) + QStringLiteral("KB/s\n");
}

} // namespace NetworkTestGrades
