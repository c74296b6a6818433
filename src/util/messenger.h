#pragma once
#include <QString>

// Transient floating notices at the bottom of the window. The visible implementation lives
// with the QML notice layer; controllers and guards only see this interface.
class Messenger
{
public:
    static inline const QString kNetworkErrorText = QStringLiteral("網路錯誤, 請檢查網路或稍候再試");
    static inline const QString kServiceErrorText = QStringLiteral("服務錯誤，請稍候再試");

    virtual ~Messenger() = default;
    // A plain notice.
    virtual void show(const QString &text) = 0;
    // The network-error notice with the "診斷" action (silent while the diagnosis screen is open).
    virtual void showWithUrl() = 0;
    // A notice with an action button that opens route; one without actions shows the text alone.
    virtual void showWithAction(const QString &text, const QString &actionLabel, const QString &route)
    {
        Q_UNUSED(actionLabel);
        Q_UNUSED(route);
        show(text);
    }
    void showServiceError() { show(kServiceErrorText); }
};
