#pragma once
#include "app/app_alert_dialog.h"
#include "app/clipboard.h"
#include "app/image_urls.h"
#include "app/notice_messenger.h"
#include "app/qr_dialog.h"
#include "app/router.h"
#include "app/startup_controller.h"
#include "app/theme.h"
#include "app/url_opener.h"
#include "util/currency.h"
#include "util/text_limit.h"

#include <QQmlEngine>

// The objects that every screen reaches by name in the Kivo module. Their owner (the window, or
// a test) provides them before any QML is loaded; every engine then gets that same object and
// never takes ownership of it.
template <class T> class QmlSingleton
{
public:
    static void provide(T *object) { s_object = object; }
    static T *create(QQmlEngine *, QJSEngine *)
    {
        Q_ASSERT_X(s_object, T::staticMetaObject.className(), "a QML singleton used before it was provided");
        QJSEngine::setObjectOwnership(s_object, QJSEngine::CppOwnership);
        return s_object;
    }

private:
    static inline T *s_object = nullptr;
};

struct RouterSingleton : QmlSingleton<Router>
{
    Q_GADGET
    QML_FOREIGN(Router)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON
};

struct ThemeSingleton : QmlSingleton<Theme>
{
    Q_GADGET
    QML_FOREIGN(Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
};

struct LinksSingleton : QmlSingleton<UrlOpener>
{
    Q_GADGET
    QML_FOREIGN(UrlOpener)
    QML_NAMED_ELEMENT(Links)
    QML_SINGLETON
};

struct MessengerSingleton : QmlSingleton<NoticeMessenger>
{
    Q_GADGET
    QML_FOREIGN(NoticeMessenger)
    QML_NAMED_ELEMENT(Messenger)
    QML_SINGLETON
};

struct AlertsSingleton : QmlSingleton<AppAlertDialog>
{
    Q_GADGET
    QML_FOREIGN(AppAlertDialog)
    QML_NAMED_ELEMENT(AppAlertDialog)
    QML_SINGLETON
};

struct StartupSingleton : QmlSingleton<StartupController>
{
    Q_GADGET
    QML_FOREIGN(StartupController)
    QML_NAMED_ELEMENT(Startup)
    QML_SINGLETON
};

struct ClipboardSingleton : QmlSingleton<Clipboard>
{
    Q_GADGET
    QML_FOREIGN(Clipboard)
    QML_NAMED_ELEMENT(Clipboard)
    QML_SINGLETON
};

struct ImageUrlsSingleton : QmlSingleton<ImageUrls>
{
    Q_GADGET
    QML_FOREIGN(ImageUrls)
    QML_NAMED_ELEMENT(ImageUrls)
    QML_SINGLETON
};

struct QrDialogSingleton : QmlSingleton<QrDialog>
{
    Q_GADGET
    QML_FOREIGN(QrDialog)
    QML_NAMED_ELEMENT(QrDialog)
    QML_SINGLETON
};

// Stateless: every engine makes its own.
struct CurrencySingleton
{
    Q_GADGET
    QML_FOREIGN(Currency)
    QML_NAMED_ELEMENT(Currency)
    QML_SINGLETON
};

// Stateless: every engine makes its own.
struct TextLimitSingleton
{
    Q_GADGET
    QML_FOREIGN(TextLimit)
    QML_NAMED_ELEMENT(TextLimit)
    QML_SINGLETON
};
