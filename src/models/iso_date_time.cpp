#include "models/iso_date_time.h"

#include <QRegularExpression>

namespace {
const QRegularExpression kIsoPattern(QStringLiteral(
    R"(^(\d{4})-?(\d\d)-?(\d\d))"                              // date
    R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"  // time, optional parts
    R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));           // zone designator
} // namespace

std::optional<QDateTime> IsoDateTime::parse(const QString &text)
{
    const QRegularExpressionMatch m = kIsoPattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Fraction digits past milliseconds are dropped.
    const int millis = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (m.captured(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);

    QDateTime utc(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int offset = (hours * 60 + minutes) * 60;
        // The text is local time at the offset: UTC = local - offset.
        utc = utc.addSecs(m.captured(9) == u"-" ? offset : -offset);
    }
    if (!utc.isValid())
        return std::nullopt;
    return utc;
}

QString IsoDateTime::format(const QDateTime &dateTime)
{
    const QString text = dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dateTime.timeSpec() == Qt::UTC ? text + u'Z' : text;
}
