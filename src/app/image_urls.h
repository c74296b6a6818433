#pragma once
#include <QObject>
#include <QCoroQmlTask>
#include <QCoroTask>
#include <functional>

// Turns a remote image address into the address the image is loaded from. The local API relay
// installs its wrapper; until then (or when it gives none) the address itself is used.
class ImageUrls : public QObject
{
    Q_OBJECT
public:
    using Wrapper = std::function<QCoro::Task<QString>(QString url)>;

    using QObject::QObject;
    static void setWrapper(Wrapper wrapper);

    QCoro::Task<QString> resolve(QString url);
    // QML form: resolves to the address to load.
    Q_INVOKABLE QCoro::QmlTask wrap(const QString &url);
};
