#pragma once
#include "doh/model/doh_response.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// The answers last received per record type and lower-case name; memory only.
class DohAnswerCache
{
public:
    // The cached answers of (type, name) still valid at nowMs; expired ones are dropped first.
    QList<DoHAnswer> take(int type, const QString &name, qint64 nowMs);
    // Each (type, name) pair of the result replaces its cached list; other pairs stay.
    void update(const QList<DoHAnswer> &answers);

private:
    QHash<int, QMap<QString, QList<DoHAnswer>>> m_answers;
};
