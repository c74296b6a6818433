#pragma once
#include "controllers/controller_context.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Behind the welcome screen: reveals its two actions once the guide has been seen, and makes
// the one-click device account.
class WelcomeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(bool actionsVisible READ actionsVisible NOTIFY actionsVisibleChanged)
public:
    static inline const QString kLoadingText = QStringLiteral("正在加載...");
    static inline const QString kInviterCodeRoute = QStringLiteral("/welcome/inviter_code");

    explicit WelcomeController(const ControllerContext &context, QObject *parent = nullptr);

    bool actionsVisible() const { return m_actionsVisible; }
    bool isNewUser() const { return m_isNewUser; }

    // The guide reached its last slide.
    Q_INVOKABLE void showActions();
    // The welcome screen is shown for the first time.
    Q_INVOKABLE void onReady();
    // "立即體驗".
    Q_INVOKABLE void registerDevice();
    // "帳號登錄".
    Q_INVOKABLE void openLogin();

    QCoro::Task<void> _register();
    QCoro::Task<bool> _registerUser();

signals:
    void actionsVisibleChanged();

private:
    const ControllerContext m_context;
    bool m_actionsVisible = false;
    bool m_isNewUser = false;
};
