#include "app/time_texts.h"

#include "models/iso_date_time.h"

QVariant TimeTexts::moment(const QString &text) const
{
    const auto parsed = IsoDateTime::parse(text);
    return parsed ? QVariant(*parsed) : QVariant();
}

QString TimeTexts::date(const QString &text) const
{
    const auto parsed = IsoDateTime::parse(text);
    return parsed ? parsed->toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
