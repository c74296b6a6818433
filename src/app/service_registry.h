#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <tuple>

// The process-wide registry, looked up by type. Permanent entries are one per type; entries
// bound to a route instance (by its uid) are one per type and route instance, so that two
// screens of one kind on the stack each keep their own (each page is handed its own).
class ServiceRegistry : public QObject
{
    Q_OBJECT
public:
    static ServiceRegistry &instance();

    static constexpr int kPermanent = 0;

    // Registers obj (taking ownership), replacing and closing an earlier instance of its type
    // under the same binding. Runs obj's onInit hook at once. A null obj registers nothing.
    template <class T> T *put(T *obj, int routeUid = kPermanent)
    {
        insert(T::staticMetaObject.className(), obj, routeUid);
        return obj;
    }

    // Returns the instance of T under that binding, creating it with make() when there is none.
    template <class T, class Make> T *ensure(Make make, int routeUid = kPermanent)
    {
        if (T *existing = find<T>(routeUid))
            return existing;
        return put<T>(make(), routeUid);
    }

    // The instance of T under that binding.
    template <class T> T *find(int routeUid) const
    {
        return qobject_cast<T *>(find(T::staticMetaObject.className(), routeUid));
    }
    // The permanent instance of T, else the one bound most recently (the topmost screen of that
    // kind: screens above it have taken theirs with them).
    template <class T> T *find() const { return qobject_cast<T *>(find(T::staticMetaObject.className())); }
    // The instances of all of Ts (as find<T>()); none when any of them is missing.
    template <class... Ts> std::optional<std::tuple<Ts &...>> findAll() const { return all(find<Ts>()...); }
    template <class T> bool remove(int routeUid = kPermanent) { return remove(T::staticMetaObject.className(), routeUid); }

    QObject *find(const QByteArray &className, int routeUid) const;
    QObject *find(const QByteArray &className) const;
    bool remove(const QByteArray &className, int routeUid = kPermanent);

    // Deletes the entries bound to the given route instance.
    void removeRouteBound(int routeUid);
    // Takes the entries bound to the route instance out of every look-up and closes them, but
    // keeps the objects until releaseRetired(routeUid): a page that leaves with an animation
    // still reads its controllers until it is gone.
    void retireRouteBound(int routeUid);
    void releaseRetired(int routeUid);
    // Deletes everything, last registered first (used at exit and by tests).
    void clear();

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
    qsizetype indexOf(const QByteArray &type, int routeUid) const;
    void insert(const QByteArray &type, QObject *obj, int routeUid);
    void close(const Entry &entry);
    static void closeHooks(const Entry &entry);
    static void dispose(const Entry &entry);

    QList<Entry> m_entries; // registration order
    QList<Entry> m_retired; // closed, waiting for their page to go
};
