#pragma once
#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>

class Api;
class Messenger;
class Router;

// What the new-ticket and reply screens share: one submission at a time inside the session
// guard; failures as notices, the back end's refusal of too many open items in the screen's
// own words; on success "提交成功" and the screen left. Typed text stays in the fields until
// then, so a failed submission can be sent again.
class TicketForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    // The back end refuses a new ticket or reply while too many wait for support.
    static constexpr qint64 kTooManyOpen = -429;
    static inline const QString kDoneText = QStringLiteral("提交成功");

    struct Deps
    {
        Api &api;
        Messenger &messenger;
        Router &router;
        int routeUid; // the screen's route instance
    };

    explicit TicketForm(Deps deps, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    // The text holds something other than white space.
    Q_INVOKABLE static bool filled(const QString &text);

signals:
    void busyChanged();

protected:
    using Send = std::function<QCoro::Task<void>()>;
    struct Submission
    {
        Send send;
        QString refusal;                   // shown when the back end refuses with kTooManyOpen
        std::chrono::milliseconds pause{0}; // between success and the notice
        std::function<void()> done;        // runs before the notice; may be empty
    };
    // Runs one submission; true when it went through and the screen was open to the end.
    QCoro::Task<bool> run(Submission submission);

private:
    bool screenOpen() const;
    void leave();
    void setBusy(bool busy);

    Deps m_deps;
    bool m_busy = false;
};
