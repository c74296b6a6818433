#pragma once
#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PendingValue;
class ServiceRegistry;
struct KivoRpcContext;

// Behind the questions screen: the back end's frequent questions as numbered entries.
class QuestionsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
public:
    explicit QuestionsController(const KivoRpcContext &rpc, QObject *parent = nullptr);
    // From the registered services; null when one is missing.
    static QuestionsController *create(ServiceRegistry &registry);

    PendingValue *future() const { return m_future; }

    // The loader page's load: a list of QuestionItem. The help list has no cache option.
    Q_INVOKABLE PendingValue *load(bool force);
    QCoro::Task<QVariantList> _load() const;

signals:
    void futureChanged();

private:
    const KivoRpcContext &m_rpc;
    PendingValue *m_future = nullptr;
};
