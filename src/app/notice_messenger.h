#pragma once
#include "util/messenger.h"

#include <QObject>

class Router;

// The Messenger of the window: hands notices to the QML notice layer, which shows one at a time.
// Notices requested while no layer is attached (start-up) are dropped, not queued.
class NoticeMessenger : public QObject, public Messenger
{
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 4000;
    static constexpr int kNetworkDisplayMs = 6000;
    static inline const QString kDiagnoseLabel = QStringLiteral("診斷");
    static inline const QString kDiagnoseRoute = QStringLiteral("/diagnose");

    explicit NoticeMessenger(Router &router, QObject *parent = nullptr);

    Q_INVOKABLE void show(const QString &text) override;
    Q_INVOKABLE void showWithUrl() override;
    // Shown as long as the network notice; on the action's own screen without the action.
    void showWithAction(const QString &text, const QString &actionLabel, const QString &route) override;
    Q_INVOKABLE void showServiceError() { Messenger::showServiceError(); }

    // The notice layer of the window registers itself while it exists.
    Q_INVOKABLE void attachLayer() { ++m_layers; }
    Q_INVOKABLE void detachLayer() { m_layers = qMax(0, m_layers - 1); }
    bool hasLayer() const { return m_layers > 0; }

    // The notice's action button was pressed.
    Q_INVOKABLE void runAction(const QString &route);

signals:
    // One notice: the layer removes the shown one at once and shows this for durationMs.
    void noticeRequested(const QString &text, const QString &actionLabel, const QString &actionRoute, int durationMs);

private:
    Router &m_router;
    int m_layers = 0;
};
