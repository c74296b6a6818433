#pragma once
#include <QObject>

// A signal a coroutine can await with qCoro and a time limit, for sources that report through a
// callback or a private signal.
class ReadySignal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void fire() { emit ready(); }

signals:
    void ready();
};
