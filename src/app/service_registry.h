#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <tuple>

// The process-wide registry: instances looked up by type (or, from QML, by class name). Entries
// are permanent (one per type) or bound to the route instance whose binding made them (one per
// type and route); a look-up finds the newest.
class ServiceRegistry : public QObject
{
    Q_OBJECT
public:
    static ServiceRegistry &instance();

    static constexpr int kPermanent = 0;

    // Registers obj (taking ownership), replacing and closing an earlier instance of its type
    // with the same binding.
    // Runs obj's onInit hook at once. A null obj registers nothing.
    template <class T> T *put(T *obj, int routeUid = kPermanent)
    {
        insert(T::staticMetaObject.className(), obj, routeUid);
        return obj;
    }

    // Returns the registered instance of T, creating it with make() when there is none.
    template <class T, class Make> T *ensure(Make make, int routeUid = kPermanent)
    {
        if (T *existing = find<T>())
            return existing;
        return put<T>(make(), routeUid);
    }

    template <class T> T *find() const { return qobject_cast<T *>(find(T::staticMetaObject.className())); }
    // The registered instances of all of Ts; none when any of them is missing.
    template <class... Ts> std::optional<std::tuple<Ts &...>> findAll() const { return all(find<Ts>()...); }
    template <class T> bool remove() { return remove(T::staticMetaObject.className()); }

    QObject *find(const QByteArray &className) const;
    bool remove(const QByteArray &className);

    // Deletes the entries made by the binding of the given route instance.
    void removeRouteBound(int routeUid);
    // Deletes everything, last registered first (used at exit and by tests).
    void clear();

    Q_INVOKABLE QObject *get(const QString &className) const { return find(className.toLatin1()); }

private:
    template <class... Ts> static std::optional<std::tuple<Ts &...>> all(Ts *...found)
    {
        if ((!found || ...))
            return std::nullopt;
        return std::tuple<Ts &...>(*found...);
    }

    struct Entry
    {
        QByteArray type;
        QObject *object;
        int routeUid;
    };
    void insert(const QByteArray &type, QObject *obj, int routeUid);
    void close(const Entry &entry);

    QList<Entry> m_entries; // registration order
};
