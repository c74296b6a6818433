#pragma once
#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <chrono>
#include <functional>

class Router;

// The route that follows the start-up screen: the home screen only for a known device with a
// session, the welcome screen otherwise.
QString startupRoute(const QString &udid, const QString &token);

// Behind the start-up screen: reads the client identity, then after a pause replaces the
// navigation stack with the route chosen by startupRoute.
class StartupController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appName READ appName NOTIFY appNameChanged)
public:
    struct Sources
    {
        std::function<QCoro::Task<>()> initAppInfo; // may be empty
        std::function<QString()> udid;
        std::function<QString()> token;
        std::function<QString()> appName; // may be empty
    };
    static constexpr std::chrono::milliseconds kPause{2000};

    StartupController(Router &router, Sources sources, std::chrono::milliseconds pause = kPause,
                      QObject *parent = nullptr);

    // Called by the start-up screen once it is shown.
    Q_INVOKABLE void start();

    // The application name once the client identity is read.
    QString appName() const;

signals:
    void appNameChanged();
    void routeChosen(const QString &route);

private:
    QCoro::Task<> run();

    Router &m_router;
    Sources m_sources;
    std::chrono::milliseconds m_pause;
};
