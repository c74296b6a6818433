#pragma once
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class ServiceRegistry;
struct RouteDef;

struct RouteEntry
{
    int uid = 0; // unique per pushed instance; route-bound controllers are tied to it
    QString name;
    QString page;
    QVariantMap params;
    QVariantMap args;
    bool dialog = false; // a modal dialog shown over the pages; name is its (possibly empty) dialog name
};

// Owns the navigation stack. QML's StackView mirrors it through the pushed/popped/replacedAll
// signals; every navigation goes through here so that route bindings stay in step.
// Modal dialogs are routes too (they carry a name and close with a result); QML shows them as
// popups over the pages through dialogOpened/dialogClosed.
class Router : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString currentDialogName READ currentDialogName NOTIFY stackChanged)
    Q_PROPERTY(bool dialogOnTop READ isDialogOnTop NOTIFY stackChanged)
    Q_PROPERTY(int topUid READ topUid NOTIFY stackChanged)
public:
    using RouteLookup = std::function<const RouteDef &(const QString &name)>;

    // lookup defaults to the application's route table.
    explicit Router(ServiceRegistry &registry, RouteLookup lookup = {}, QObject *parent = nullptr);

    Q_INVOKABLE void push(const QString &name, const QVariantMap &params = {}, const QVariantMap &args = {});
    Q_INVOKABLE void replaceAll(const QString &name, const QVariantMap &params = {}, const QVariantMap &args = {});
    Q_INVOKABLE void pop();
    Q_INVOKABLE void popUntil(const QString &name);
    // Puts a page route in place of the topmost route (page or dialog): the depth stays, and the
    // controllers bound to the replaced route leave with it.
    Q_INVOKABLE void replaceTop(const QString &name, const QVariantMap &params = {}, const QVariantMap &args = {});

    // The one back request (title bar, Escape, the mouse's back button). A dialog on top is asked
    // to close (dialogBackRequested); a page that guards its back is asked (backRequested) and
    // decides itself; any other page leaves, the first page never.
    Q_INVOKABLE void back();
    // The page route at uid answers back requests itself from now on (or no longer).
    Q_INVOKABLE void guardBack(int uid, bool guarded);
    // A guarded page's own leave after it agreed: pops it, with the dialogs over it, only while it
    // is the topmost page (a page pushed above it meanwhile stays where the user put it).
    Q_INVOKABLE bool leave(int uid);
    // The page view animates pages out: a left page's controllers then stay alive (closed, out
    // of every look-up) until the view reports the page gone.
    Q_INVOKABLE void holdPagesUntilGone() { m_viewHoldsPages = true; }
    Q_INVOKABLE void pageGone(int uid);
    Q_INVOKABLE bool contains(const QString &name) const;
    // The route cannot be shown without in-memory arguments.
    bool needsArguments(const QString &name) const;
    // The route table has a route of that name (an unknown name would show the start-up screen).
    Q_INVOKABLE bool knowsRoute(const QString &name) const;

    // Opens a dialog route; returns its uid. source is the QML popup, properties are handed to it.
    Q_INVOKABLE int pushDialog(const QString &name, const QUrl &source, const QVariantMap &properties);
    // Closes the dialog route with that uid (wherever it is) with result; false when it is gone.
    Q_INVOKABLE bool closeDialog(int uid, const QVariant &result = {});
    // A page route lies above the dialog at uid: the dialog belongs to a page that is covered.
    Q_INVOKABLE bool isCovered(int uid) const;
    bool isDialogOnTop() const { return !m_stack.isEmpty() && m_stack.last().dialog; }
    int topUid() const { return m_stack.isEmpty() ? 0 : m_stack.last().uid; }

    // The topmost page route (dialogs are skipped).
    QString currentRoute() const;
    // The name of the topmost route, page or dialog; empty when there is none or it has no name.
    QString currentDialogName() const;
    int depth() const { return int(m_stack.size()); }
    const QList<RouteEntry> &stack() const { return m_stack; }

    static QUrl pageUrl(const QString &page);

signals:
    void pushed(const QUrl &page, const QVariantMap &properties);
    void popped(int count);
    void replacedAll(const QUrl &page, const QVariantMap &properties);
    void replacedTop(const QUrl &page, const QVariantMap &properties);
    void backRequested(int uid);
    void dialogBackRequested(int uid);
    void dialogOpened(int uid, const QUrl &source, const QVariantMap &properties);
    void dialogClosed(int uid, const QVariant &result);
    void stackChanged();

private:
    // The entry and what its page is created with (route name, parameters, arguments and the
    // controllers the binding made).
    std::pair<RouteEntry, QVariantMap> makeEntry(const QString &name, const QVariantMap &params, const QVariantMap &args);
    void dropTop(int count);
    // The route left the stack: its controllers and its back guard go.
    void release(const RouteEntry &entry);

    ServiceRegistry &m_registry;
    RouteLookup m_lookup;
    QList<RouteEntry> m_stack;
    QSet<int> m_guarded; // page routes that answer back requests themselves
    bool m_viewHoldsPages = false;
    int m_nextUid = 1;
};
