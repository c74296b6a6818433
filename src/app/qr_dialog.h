#pragma once
#include <QColor>
#include <QObject>
#include <QUrl>

class Router;

// The enlarged QR code: a dialog route over the whole window that a tap closes.
class QrDialog : public QObject
{
    Q_OBJECT
public:
    static inline const QUrl kSource{QStringLiteral("qrc:/qml/widget/QrCodeDialog.qml")};

    explicit QrDialog(Router &router, QObject *parent = nullptr);

    // Returns the dialog's uid.
    Q_INVOKABLE int open(const QString &text, const QColor &color);
    Q_INVOKABLE void close(int uid);

private:
    Router &m_router;
};
