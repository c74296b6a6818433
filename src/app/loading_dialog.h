#pragma once
#include "app/failure.h"
#include "util/messenger.h"

#include <QObject>
#include <QUrl>
#include <QCoroTask>
#include <optional>

class Router;

// A modal busy dialog over one operation. Back-end and network failures close it, raise the
// matching notice and complete with none; other failures close it and reach the caller.
class LoadingDialog : public QObject
{
    Q_OBJECT
public:
    static inline const QUrl kSource{QStringLiteral("qrc:/qml/widget/LoadingDialogPopup.qml")};

    LoadingDialog(Router &router, Messenger &messenger, QObject *parent = nullptr);

    template <class T> QCoro::Task<std::optional<T>> show(QCoro::Task<T> operation, QString text)
    {
        const int uid = open(text);
        std::exception_ptr failure;
        std::optional<T> value;
        try {
            value = co_await std::move(operation);
        } catch (...) {
            failure = std::current_exception();
        }
        // Its own route: another dialog may have opened above it meanwhile.
        close(uid);
        if (failure && !report(failure))
            std::rethrow_exception(failure);
        co_return value;
    }

private:
    int open(const QString &text);
    void close(int uid);
    // Shows the notice for a back-end or network failure; false for any other failure.
    bool report(const std::exception_ptr &failure);

    Router &m_router;
    Messenger &m_messenger;
};
