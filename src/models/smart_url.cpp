#include "models/smart_url.h"

#include <QRegularExpression>

bool SmartUrl::isRuleText(const QString &text)
{
    // Anchored at the very end: "$" alone would also match before a final line feed.
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9-._~:/?&=#@]+")));
    return allowed.match(text).hasMatch();
}

bool SmartUrl::isValidDomain(const QString &text)
{
    return text.size() <= kMaxLength && isRuleText(text);
}
