#pragma once
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class ControllerFixture;
class DiagnoseController;

// A real diagnosis controller for QML tests and screenshot scenes over scripted checks. Fixture
// keys: "status" (the test page's status, default 200; 0: refused; -1: waits until cancelled),
// "overseas" and "mainland" (the resolvers find the address, default true), "probes" (each
// support call in turn: "ok", "service", "network" or "wait"), and the stored contacts
// "officialUrl", "email", "groupUrl".
class DiagnoseStage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controller CONSTANT)
public:
    explicit DiagnoseStage(const QVariantMap &fixture, QObject *parent = nullptr);
    ~DiagnoseStage() override;

    QObject *controller() const;

private:
    std::unique_ptr<ControllerFixture> m_backend;
    std::unique_ptr<DiagnoseController> m_controller;
    QVariantMap m_fixture;
    int m_probes = 0;
};
