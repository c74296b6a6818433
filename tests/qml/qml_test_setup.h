#pragma once
#include <QObject>

class QQmlEngine;

// The singletons the widgets use, over a router of their own, for every test engine.
class QmlTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();
};
