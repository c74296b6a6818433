#pragma once
#include <QObject>
#include <QString>
#include <memory>

// A handle that lets the caller abort a request. One token can be shared by several requests;
// cancelling it fails every request still running with NetworkError::Kind::Cancelled.
class HttpCancelToken : public QObject
{
    Q_OBJECT
public:
    static std::shared_ptr<HttpCancelToken> create() { return std::make_shared<HttpCancelToken>(); }

    void cancel(const QString &reason = QStringLiteral("cancelled"))
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        m_reason = reason;
        emit cancelled();
    }
    bool isCancelled() const { return m_cancelled; }
    const QString &reason() const { return m_reason; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
    QString m_reason;
};
