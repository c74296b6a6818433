#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PendingValue;

// Behind a legal document's screen: its title and the sections read from the file that ships
// with the program.
class ProtocolController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
public:
    ProtocolController(QString title, QString path, QObject *parent = nullptr);

    QString title() const { return m_title; }
    PendingValue *future() const { return m_future; }

    // The loader page's load: a list of ProtocolItem; a missing or broken file fails.
    Q_INVOKABLE PendingValue *load(bool force);
    QCoro::Task<QVariantList> _load() const;

signals:
    void futureChanged();

private:
    QString m_title;
    QString m_path;
    PendingValue *m_future = nullptr;
};
