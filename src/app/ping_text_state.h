#pragma once
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class PingService;

// What one node's latency text shows: the kept value at once, then fresh measurements every
// refreshInterval while the view lives. It lives as long as its view, so a view that is gone
// is never measured or updated.
class PingTextState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY nodeChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY nodeChanged)
    Q_PROPERTY(int refreshInterval READ refreshInterval WRITE setRefreshInterval NOTIFY refreshIntervalChanged)
    Q_PROPERTY(int delay READ delay NOTIFY delayChanged)
    Q_PROPERTY(QString text READ text NOTIFY delayChanged)
    Q_PROPERTY(QColor color READ color NOTIFY delayChanged)
public:
    static constexpr int kRefreshMs = 15000;

    // service: null takes the registered PingService.
    explicit PingTextState(PingService *service = nullptr, QObject *parent = nullptr);

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    int port() const { return m_port; }
    void setPort(int port);
    int refreshInterval() const { return m_refresh.interval(); }
    void setRefreshInterval(int ms);

    int delay() const { return m_delay; }
    QString text() const { return textFor(m_delay); }
    QColor color() const { return colorFor(m_delay); }

    // " 超時" below 0, nothing for 0, else " <delay> ms".
    static QString textFor(int delay);
    // Red for no answer and from 600 ms, orange from 300 ms, green below; transparent for 0.
    static QColor colorFor(int delay);

    // Called when the view is first shown (by QML at component completion).
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void nodeChanged();
    void refreshIntervalChanged();
    void delayChanged();

private:
    void showKept();
    void setDelay(int delay);
    void _update();

    QPointer<PingService> m_service;
    QString m_address;
    int m_port = 0;
    int m_delay = 0;
    QTimer m_refresh;
};
