#include "controllers/account_fields.h"

#include <QRegularExpression>

namespace {
// The local part: dot-separated runs without specials, white space (Unicode's, so U+3000 and
// U+00A0 count), "@" or quotes; or any non-empty quoted text. The domain: a bracketed IPv4
// address, or ASCII labels ending in one of at least two letters.
const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*)|(".+"))@)"
                       R"(((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Code points, not UTF-16 units: the server counts a character outside the BMP once.
qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}
} // namespace

QString AccountFields::validateEmail(const QString &text)
{
    return emailPattern().match(text.trimmed()).hasMatch() ? QString() : kInvalidEmail;
}

QString AccountFields::validateCode(const QString &text)
{
    const QString code = text.trimmed();
    // Only ASCII digits: QChar::isDigit also accepts full-width ones, which the server refuses.
    const bool digits = std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return code.size() == kCodeLength && digits ? QString() : kInvalidCode;
}

QString AccountFields::validatePassword(const QString &text)
{
    return codePoints(text) >= kMinPasswordLength ? QString() : kShortPassword;
}

QString AccountFields::validateOrderNumber(const QString &text)
{
    return text.trimmed().size() >= kMinOrderNumberLength ? QString() : kInvalidOrderNumber;
}
