#pragma once
// One TCP connection from the device, carried through a SOCKS5 CONNECT. Back-pressure both ways: bytes from the application are
// acknowledged to lwIP only once written to the socket, and the socket is read only as far as
// lwIP's send buffer has room, so a flow holds at most lwIP's two 64 KiB windows.
#include "event_loop.h"

#include <cstddef>
#include <cstdint>
#include <lwip/err.h>

struct pbuf;
struct tcp_pcb;

class TcpFlow : public helper::Watcher
{
public:
    struct Target
    {
        uint32_t address = 0; // network byte order
        uint16_t port = 0;
    };
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual helper::EventLoop &loop() = 0;
        // The flow has ended; it is deleted once the current event is handled.
        virtual void finished(TcpFlow *flow) = 0;
    };

    // Through SOCKS5 at 127.0.0.1:socksPort, or, with a directSource (network byte order),
    // straight to the target from a socket bound to that address (the per-application list).
    TcpFlow(Owner &owner, tcp_pcb *pcb, Target target, uint16_t socksPort, uint32_t directSource = 0);
    ~TcpFlow() override;

    // Starts the socket connection; false when no socket could be made (the caller aborts pcb).
    bool start();
    void onEvents(uint32_t events) override;
    // Ends flows whose SOCKS handshake or half-closed state lasts too long.
    void checkTimeouts(uint64_t now);

    static constexpr uint64_t kHandshakeTimeoutMs = 10000;
    static constexpr uint64_t kHalfClosedIdleMs = 120000;

private:
    enum class Stage { Connecting, Greeting, Requesting, Relaying, Done };

    static err_t onReceived(void *self, tcp_pcb *pcb, pbuf *data, err_t error);
    static err_t onSent(void *self, tcp_pcb *pcb, uint16_t length);
    static void onError(void *self, err_t error);

    void connected();
    void startRelaying();
    void readHandshake();
    bool sendAll(const uint8_t *data, size_t size);
    err_t writeToSocket();
    err_t readFromSocket();
    void maybeFinish();
    // Resets both sides. Answers ERR_ABRT, what an lwIP callback must then return.
    err_t reset(const char *reason);
    void detachPcb();
    void closeSocket(bool hard);
    void updateInterest();

    Owner &m_owner;
    tcp_pcb *m_pcb;
    Target m_target;
    uint16_t m_socksPort;
    uint32_t m_directSource;
    int m_fd = -1;
    uint32_t m_interest = 0;
    Stage m_stage = Stage::Connecting;
    uint8_t m_handshake[262];
    size_t m_handshakeSize = 0;

    pbuf *m_toSocket = nullptr;       // from the application, not yet written
    bool m_applicationFinished = false; // its FIN arrived
    bool m_socketShutdown = false;      // and went on as shutdown(SHUT_WR)
    bool m_socketFinished = false;      // the socket reached its end
    bool m_applicationShutdown = false; // and went on as a FIN
    bool m_heardFromSocket = false;     // some payload came back
    uint64_t m_started = 0;
    uint64_t m_lastActivity = 0;
};
