#include "app/app_alert_dialog.h"

#include "app/router.h"

#include <QCoroSignal>
#include <QJSValue>

AppAlertDialog::AppAlertDialog(Router &router, QObject *parent) : QObject(parent), m_router(router)
{
    connect(&m_router, &Router::stackChanged, this, &AppAlertDialog::currentDialogNameChanged);
    connect(&m_router, &Router::dialogClosed, this, [this](int uid, const QVariant &result) {
        const Actions actions = m_actions.take(uid);
        if (actions.waiter) {
            emit actions.waiter->done(result);
            actions.waiter->deleteLater();
        }
    });
}

QString AppAlertDialog::currentDialogName() const
{
    return m_router.currentDialogName();
}

bool AppAlertDialog::isDialogOpen(const QString &name) const
{
    return m_router.isDialogOnTop() && currentDialogName() == name;
}

void AppAlertDialog::clearDialogsFor(const std::optional<QString> &title)
{
    // Untitled: every open dialog closes. Titled: only a dialog of the same title is replaced.
    while (m_router.isDialogOnTop() && (!title || m_router.currentDialogName() == *title))
        m_router.closeDialog(m_router.topUid());
}

QCoro::Task<std::optional<bool>> AppAlertDialog::show(AlertOptions options)
{
    if (options.reuse && options.title && isDialogOpen(*options.title))
        co_return std::nullopt;
    clearDialogsFor(options.title);

    const bool showOk = bool(options.onOk) || options.okLabel || !(options.onCancel || options.cancelLabel);
    QVariantMap props{
        {QStringLiteral("title"), options.title.value_or(QString())},
        {QStringLiteral("content"), options.content},
        {QStringLiteral("contentSource"), options.contentSource},
        {QStringLiteral("contentProperties"), options.contentProperties},
        {QStringLiteral("cancelLabel"), options.cancelLabel.value_or(kCancel)},
        {QStringLiteral("okLabel"), options.okLabel.value_or(kOk)},
        {QStringLiteral("showOk"), showOk},
        {QStringLiteral("contentPadding"), options.padding.value_or(-1)},
        {QStringLiteral("dismissible"), options.dismissible},
    };
    const int uid = m_router.pushDialog(options.title.value_or(QString()), kSource, props);
    auto *waiter = new DialogWaiter(this);
    m_actions.insert(uid, {std::move(options.onOk), std::move(options.onCancel), options.dismissible, waiter});

    const std::optional<QVariant> result = co_await qCoro(waiter, &DialogWaiter::done, std::chrono::milliseconds(-1));
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toBool();
}

QCoro::QmlTask AppAlertDialog::alert(const QVariantMap &options)
{
    AlertOptions o;
    o.content = options.value(QStringLiteral("content")).toString();
    o.contentSource = options.value(QStringLiteral("contentSource")).toUrl();
    o.contentProperties = options.value(QStringLiteral("contentProperties")).toMap();
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QVariant v = options.value(QLatin1String(key));
        return v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    o.title = text("title");
    o.okLabel = text("okLabel");
    o.cancelLabel = text("cancelLabel");
    const auto action = [&](const char *key) -> std::function<void()> {
        const QJSValue fn = options.value(QLatin1String(key)).value<QJSValue>();
        if (!fn.isCallable())
            return {};
        return [fn]() mutable { fn.call(); };
    };
    o.onOk = action("onOk");
    o.onCancel = action("onCancel");
    if (options.contains(QStringLiteral("padding")))
        o.padding = options.value(QStringLiteral("padding")).toInt();
    o.reuse = options.value(QStringLiteral("reuse"), false).toBool();
    o.dismissible = options.value(QStringLiteral("dismissible"), true).toBool();
    return [](QCoro::Task<std::optional<bool>> task) -> QCoro::Task<QVariant> {
        const std::optional<bool> result = co_await std::move(task);
        co_return result ? QVariant(*result) : QVariant();
    }(show(std::move(o)));
}

void AppAlertDialog::close(const QVariant &result)
{
    if (m_router.isDialogOnTop())
        m_router.closeDialog(m_router.topUid(), result);
}

void AppAlertDialog::press(int uid, bool ok)
{
    const auto it = m_actions.constFind(uid);
    if (it == m_actions.constEnd())
        return;
    const std::function<void()> action = ok ? it->onOk : it->onCancel;
    if (action)
        action();
    else
        m_router.closeDialog(uid, ok);
}

void AppAlertDialog::dismiss(int uid)
{
    const auto it = m_actions.constFind(uid);
    if (it != m_actions.constEnd() && it->dismissible)
        m_router.closeDialog(uid);
}
