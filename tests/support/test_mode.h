#pragma once
#include "proxy/proxy.h"

#include <QCoroTimer>
#include <QStringList>

// A mode that follows the contract: tears down only from connected, refuses while busy, and
// waits one event-loop turn at each bring-up and teardown so that requests can interleave.
class TestMode : public Proxy
{
public:
    TestMode(QString name, StateCallback onState, Messenger &messenger, QStringList &log)
        : Proxy(std::move(onState), messenger), m_name(std::move(name)), m_log(log)
    {
    }
    bool prepareAnswer = true;
    bool connectSucceeds = true;
    bool refusesDisconnect = false; // stays connected, as a mode that cannot tear down
    QString uri;

    QCoro::Task<bool> prepare() override
    {
        m_log << m_name + ":prepare";
        co_return prepareAnswer;
    }
    QCoro::Task<bool> connect(QString link, ProxyMode mode) override
    {
        if (state() == ProxyState::connecting || state() == ProxyState::disconnecting)
            co_return false;
        if (state() == ProxyState::connected)
            co_await disconnect();
        m_log << m_name + ":connect " + link + (mode == ProxyMode::smart ? " smart" : " all");
        _setState(ProxyState::connecting);
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!connectSucceeds) {
            _setState(ProxyState::disconnected, QStringLiteral("連線斷開:1031"));
            co_return false;
        }
        uri = link;
        _setState(ProxyState::connected);
        co_return true;
    }
    QCoro::Task<bool> disconnect(QString message = {}) override
    {
        if (state() == ProxyState::connected && !refusesDisconnect) {
            m_log << m_name + ":disconnect";
            _setState(ProxyState::disconnecting);
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            _setState(ProxyState::disconnected, message);
        }
        co_return true;
    }
    QCoro::Task<bool> setMode(ProxyMode mode) override
    {
        m_log << m_name + (mode == ProxyMode::smart ? ":setMode smart" : ":setMode all");
        ++modeChanges;
        overlapped = overlapped || modeChanges > 1;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --modeChanges;
        co_return true;
    }
    QString profileUri() const override { return uri; }
    int socksPort() const override { return 1080; }

    int modeChanges = 0;     // under way
    bool overlapped = false; // two ran at once

private:
    QString m_name;
    QStringList &m_log;
};
