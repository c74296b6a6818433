#pragma once
#include "models/help_info.h"

#include <QList>
#include <QObject>
#include <QString>

// One entry of the questions screen: its position, its header line (position plus one, "、",
// then the question) and its answer.
struct QuestionItem
{
    Q_GADGET
    Q_PROPERTY(int number MEMBER number CONSTANT)
    Q_PROPERTY(QString line MEMBER line CONSTANT)
    Q_PROPERTY(QString answer MEMBER answer CONSTANT)
public:
    int number = 0;
    QString line;
    QString answer;

    // In the order received.
    static QList<QuestionItem> fromHelps(const QList<HelpInfo> &helps);
    bool operator==(const QuestionItem &) const = default;
};
