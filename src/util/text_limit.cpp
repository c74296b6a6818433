#include "util/text_limit.h"

namespace {
// The first n characters of text (all of it when it is shorter).
QString leftChars(const QString &text, int n)
{
    qsizetype units = 0;
    for (int chars = 0; chars < n && units < text.size(); ++chars)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}
} // namespace

int TextLimit::length(const QString &text)
{
    int chars = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++chars) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return chars;
}

TextLimit::Fitted TextLimit::fit(const QString &previous, const QString &current, int limit)
{
    if (length(current) <= limit)
        return {current, -1};
    // The edit replaced previous[prefix, previous.size() - suffix) by the middle of current.
    const qsizetype shorter = qMin(previous.size(), current.size());
    qsizetype prefix = 0;
    while (prefix < shorter && previous.at(prefix) == current.at(prefix))
        ++prefix;
    if (prefix > 0 && current.at(prefix - 1).isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && previous.at(previous.size() - 1 - suffix) == current.at(current.size() - 1 - suffix))
        ++suffix;
    if (suffix > 0 && current.at(current.size() - suffix).isLowSurrogate())
        --suffix;

    const QString head = current.left(prefix);
    const QString tail = current.right(suffix);
    const int room = limit - length(head) - length(tail);
    if (room < 0) { // the text around the edit is already too long: keep its beginning
        const QString kept = leftChars(current, limit);
        return {kept, int(kept.size())};
    }
    const QString inserted = leftChars(current.mid(prefix, current.size() - prefix - suffix), room);
    return {head + inserted + tail, int(head.size() + inserted.size())};
}

QVariantMap TextLimit::fitted(const QString &previous, const QString &current, int limit)
{
    const Fitted f = fit(previous, current, limit);
    return {{QStringLiteral("text"), f.text}, {QStringLiteral("cursor"), f.cursor}};
}
