#include "controllers/reward_code.h"

namespace {
bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
} // namespace

QString RewardCode::validate(const QString &text, const QString &message)
{
    const bool ok = text.size() >= kMinLength && std::all_of(text.cbegin(), text.cend(), isAsciiLetterOrDigit);
    return ok ? QString() : message;
}

QString RewardCode::forServer(const QString &text)
{
    return text.toUpper();
}
