#include "models/question_item.h"

QList<QuestionItem> QuestionItem::fromHelps(const QList<HelpInfo> &helps)
{
    QList<QuestionItem> items;
    items.reserve(helps.size());
    for (int i = 0; i < helps.size(); ++i)
        items.append({.number = i, .line = QString::number(i + 1) + u'、' + helps[i].q, .answer = helps[i].a});
    return items;
}
