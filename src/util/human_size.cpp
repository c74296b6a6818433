#include "util/human_size.h"

namespace {
constexpr qint64 kMegabyte = 1048576;

QString oneDecimal(double gigabytes)
{
    return QString::number(gigabytes, 'f', 1);
}
} // namespace

QString toHumanSize(qint64 bytes, qint64 total)
{
    qint64 megabytes = bytes / kMegabyte;
    const qint64 totalMegabytes = total / kMegabyte;
    if (megabytes < 1024)
        return QString::number(megabytes) + QStringLiteral("MB");
    // Within 1 MB of the total counts as the total's MB.
    if (bytes < total && total < bytes + kMegabyte)
        ++megabytes;
    double gigabytes = double(megabytes) / 1024.0;
    if (gigabytes >= 1000)
        return QString::number(megabytes / 1024) + QStringLiteral("GB");
    if (totalMegabytes == 0) {
        QString text = oneDecimal(gigabytes);
        if (text.endsWith(QStringLiteral(".0")))
            text.chop(2);
        return text + QStringLiteral("GB");
    }
    if (megabytes < totalMegabytes && oneDecimal(gigabytes) == oneDecimal(double(totalMegabytes) / 1024.0))
        gigabytes -= 0.04903;
    return oneDecimal(gigabytes) + QStringLiteral("GB");
}
