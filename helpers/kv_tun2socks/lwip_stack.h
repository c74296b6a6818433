#pragma once
// lwIP as the tunnel's TCP endpoint, on this thread alone: lwip_init() and our own loop
// calling sys_check_timeouts(), never tcpip_init() and its thread.
//
// Debian's build has no input hooks, so two measures make lwIP accept connections to any
// address and port: the interface takes each packet's destination as its own address just
// before the packet goes in, and a listener is made for a destination port on its first SYN.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <lwip/err.h>
#include <lwip/netif.h>

struct tcp_pcb;

class LwipStack
{
public:
    using Output = std::function<void(const uint8_t *data, size_t size)>;
    // A connection lwIP completed. Answer ERR_OK when taken, ERR_ABRT after tcp_abort(pcb).
    using Accept = std::function<err_t(tcp_pcb *pcb)>;

    LwipStack(Output output, Accept accept);
    ~LwipStack();
    LwipStack(const LwipStack &) = delete;
    LwipStack &operator=(const LwipStack &) = delete;

    // An IPv4 TCP segment from the device (destination in network byte order).
    void input(const uint8_t *data, size_t size, uint32_t destination, uint16_t destinationPort, bool syn);
    // Runs lwIP's due timers and answers the milliseconds until the next one.
    uint32_t runTimers();

private:
    static err_t initInterface(netif *interface);
    static err_t output4(netif *interface, pbuf *packet, const ip4_addr_t *next);
    static err_t output6(netif *interface, pbuf *packet, const ip6_addr_t *next);
    static err_t accepted(void *self, tcp_pcb *pcb, err_t error);
    bool ensureListener(uint16_t port);

    Output m_output;
    Accept m_accept;
    netif m_interface{};
    std::vector<tcp_pcb *> m_listeners;
    std::vector<uint8_t> m_scratch;
};
