#pragma once
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QCoroQmlTask>
#include <QCoroTask>
#include <functional>
#include <optional>

class Router;

// Carries one dialog's result to the coroutine that waits for it.
class DialogWaiter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void done(const QVariant &result);
};

// What an alert shows. Absent labels and actions follow the button rules of the dialog.
struct AlertOptions
{
    QString content;            // body text
    QUrl contentSource;         // or a QML component as body (takes precedence over content)
    QVariantMap contentProperties;
    std::optional<QString> title; // also the dialog's name on the navigation stack
    std::optional<QString> okLabel;
    std::optional<QString> cancelLabel;
    std::function<void()> onOk;     // runs instead of closing; may close with close()
    std::function<void()> onCancel; // runs instead of closing; may close with close()
    std::optional<int> padding;     // uniform padding round the content; absent = standard
    bool reuse = false;
    bool dismissible = true;
};

// Modal alert dialogs as named routes on the navigation stack. Results: true (OK closed it),
// false (cancel closed it), none (dismissed, or not shown because of reuse).
class AppAlertDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentDialogName READ currentDialogName NOTIFY currentDialogNameChanged)
public:
    static inline const QString kOk = QStringLiteral("確定");
    static inline const QString kCancel = QStringLiteral("取消");
    static inline const QUrl kSource{QStringLiteral("qrc:/qml/widget/AlertDialogPopup.qml")};

    explicit AppAlertDialog(Router &router, QObject *parent = nullptr);

    QCoro::Task<std::optional<bool>> show(AlertOptions options);

    QString currentDialogName() const;
    Q_INVOKABLE bool isDialogOpen(const QString &name) const;

    // QML form of show: the option names of AlertOptions; onOk/onCancel are functions.
    // The task resolves to true, false or undefined.
    Q_INVOKABLE QCoro::QmlTask alert(const QVariantMap &options);

    // Closes the topmost dialog with result (for onOk/onCancel actions).
    Q_INVOKABLE void close(const QVariant &result = {});

    // Called by the popup: a button was pressed, or an outside click / back request arrived.
    Q_INVOKABLE void press(int uid, bool ok);
    Q_INVOKABLE void dismiss(int uid);

signals:
    void currentDialogNameChanged();

private:
    struct Actions
    {
        std::function<void()> onOk;
        std::function<void()> onCancel;
        bool dismissible = true;
        DialogWaiter *waiter = nullptr;
    };
    void clearDialogsFor(const std::optional<QString> &title);

    Router &m_router;
    QHash<int, Actions> m_actions;
};
