#pragma once
#include "controllers/controller_context.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class PendingValue;

// Behind the personal page: refreshes the account's information each time the page opens.
class PersonalController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(bool passwordSet READ passwordSet NOTIFY profileChanged)
    Q_PROPERTY(int level READ level NOTIFY profileChanged)
public:
    explicit PersonalController(const ControllerContext &context, QObject *parent = nullptr);

    // The account as the user service has it, redrawn as it changes.
    QString username() const;
    QString email() const;
    bool passwordSet() const;
    int level() const;

    // The loader page's load.
    Q_INVOKABLE PendingValue *load(bool forceRefresh);

    QCoro::Task<bool> _update();

signals:
    void profileChanged();

private:
    const ControllerContext m_context;
};
