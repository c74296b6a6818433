#pragma once
#include <QList>
#include <QString>

// A plain dotted IPv4 address, the only text that becomes an argument of a route command: a
// value such as "-f" from a link, a resolver or a file would be an option of route (clear the table).
bool isRouteAddress(const QString &text);

// A host route of ours: destination via gateway, both IPv4 addresses.
struct Route
{
    QString destination;
    QString gateway;
    bool operator==(const Route &) const = default;
};

// The routes the transparent mode added to the routing table, so that a teardown deletes
// exactly those (never a user's own route), and a client that died connected can have them
// deleted at the next start. Kept in a file ("kivotun-state.json" in the runtime directory),
// written before each change of the table.
class RouteLedger
{
public:
    static inline const QString kFileName = QStringLiteral("kivotun-state.json");

    // path: the file; empty keeps the ledger in memory only. A file that cannot be read, or
    // entries that are not two IPv4 addresses, count as no routes.
    explicit RouteLedger(QString path = {});

    const QList<Route> &routes() const { return m_routes; }
    bool contains(const Route &route) const { return m_routes.contains(route); }
    void record(const Route &route);
    void forget(const Route &route);

private:
    void save() const;

    QString m_path;
    QList<Route> m_routes;
};
