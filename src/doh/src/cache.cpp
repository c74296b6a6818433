#include "doh/src/cache.h"

#include <QSet>

QList<DoHAnswer> DohAnswerCache::take(int type, const QString &name, qint64 nowMs)
{
    auto byName = m_answers.find(type);
    if (byName == m_answers.end())
        return {};
    auto list = byName->find(name);
    if (list == byName->end())
        return {};
    list->removeIf([nowMs](const DoHAnswer &answer) { return answer.validUntil < nowMs; });
    return *list;
}

void DohAnswerCache::update(const QList<DoHAnswer> &answers)
{
    QSet<QPair<int, QString>> replaced;
    for (const DoHAnswer &answer : answers) {
        QList<DoHAnswer> &list = m_answers[answer.type][answer.name];
        if (!replaced.contains({answer.type, answer.name})) {
            replaced.insert({answer.type, answer.name});
            list.clear();
        }
        list.append(answer);
    }
}
