#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

namespace IsoDateTime {
// ISO-8601 date-time text ("2025-01-31T23:59:59Z", "2025-01-31 23:59:59.000", "20250131").
// With a zone designator the result is in UTC, without one in local time; none when invalid.
std::optional<QDateTime> parse(const QString &text);

// "2025-01-31 23:59:59.000", with a trailing "Z" for a UTC date-time; parse() reads it back.
QString format(const QDateTime &dateTime);
} // namespace IsoDateTime
