#include "models/smart_url.h"

#include <QRegularExpression>

bool SmartUrl::isRuleText(const QString &text)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9-._~:/?&=#@]+$"));
    return allowed.match(text).hasMatch();
}

bool SmartUrl::isValidDomain(const QString &text)
{
    return text.size() <= kMaxLength && isRuleText(text);
}
