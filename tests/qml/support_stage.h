#pragma once
#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <memory>

class ControllerFixture;
class HomeController;
class ProtocolController;
class QuestionsController;
class SupportController;

// Real support, questions and document controllers for QML tests and screenshot scenes, whose
// calls reach a scripted loopback server. Fixture keys: "support" (the support answer, or
// {"drop": true}), "helps" (a list of {q, a}, or {"drop": true}), "targets" (network-test
// targets configured, 0-3), "planType" (the user's plan in force; absent: none), "online" (the
// online service's screen exists).
class SupportStage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *support READ support CONSTANT)
    Q_PROPERTY(QObject *questions READ questions CONSTANT)
public:
    explicit SupportStage(const QVariantMap &fixture, QObject *parent = nullptr);
    ~SupportStage() override;

    QObject *support() const;
    QObject *questions() const;
    // "service", "private", or any other name for a file that does not exist.
    Q_INVOKABLE QObject *document(const QString &name);
    // key: "support" or "helps", the answer as in the fixture.
    Q_INVOKABLE void answer(const QString &key, const QVariant &answer);

private:
    // The home screen's load (for the test targets), then the plans.
    QCoro::Task<void> loadHomeAndPlans();

    std::unique_ptr<ControllerFixture> m_backend;
    std::unique_ptr<HomeController> m_home;
    std::unique_ptr<SupportController> m_support;
    std::unique_ptr<QuestionsController> m_questions;
    std::vector<std::unique_ptr<ProtocolController>> m_documents;
};
