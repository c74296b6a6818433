#include "lwip_stack.h"

#include "log.h"

#include <cstring>
#include <lwip/init.h>
#include <lwip/ip.h>
#include <lwip/pbuf.h>
#include <lwip/tcp.h>
#include <lwip/timeouts.h>

namespace {
constexpr uint16_t kMtu = 1500;
}

LwipStack::LwipStack(Output output, Accept accept)
    : m_output(std::move(output)), m_accept(std::move(accept)), m_listeners(65536, nullptr), m_scratch(65536)
{
    lwip_init(); // lwIP keeps global state: one stack per process
    ip4_addr_t address, mask, gateway;
    IP4_ADDR(&address, 10, 1, 87, 1);
    IP4_ADDR(&mask, 255, 255, 255, 255);
    IP4_ADDR(&gateway, 0, 0, 0, 0);
    netif_add(&m_interface, &address, &mask, &gateway, this, initInterface, ip_input);
    netif_set_default(&m_interface);
    netif_set_link_up(&m_interface);
    netif_set_up(&m_interface);
}

LwipStack::~LwipStack() = default;

err_t LwipStack::initInterface(netif *interface)
{
    interface->name[0] = 'k';
    interface->name[1] = 't';
    interface->mtu = kMtu;
    interface->output = output4;
    interface->output_ip6 = output6;
    // No broadcast flag: with it, addresses would be compared against a netmask that is not real.
    interface->flags = 0;
    return ERR_OK;
}

err_t LwipStack::output4(netif *interface, pbuf *packet, const ip4_addr_t *)
{
    auto *self = static_cast<LwipStack *>(interface->state);
    if (packet->len == packet->tot_len) {
        self->m_output(static_cast<const uint8_t *>(packet->payload), packet->len);
    } else {
        const u16_t size = pbuf_copy_partial(packet, self->m_scratch.data(), packet->tot_len, 0);
        self->m_output(self->m_scratch.data(), size);
    }
    return ERR_OK;
}

err_t LwipStack::output6(netif *, pbuf *, const ip6_addr_t *)
{
    return ERR_OK; // IPv6 never reaches lwIP; its own neighbour traffic goes nowhere
}

err_t LwipStack::accepted(void *self, tcp_pcb *pcb, err_t error)
{
    if (error != ERR_OK || pcb == nullptr)
        return ERR_VAL;
    return static_cast<LwipStack *>(self)->m_accept(pcb);
}

bool LwipStack::ensureListener(uint16_t port)
{
    if (m_listeners[port])
        return true;
    tcp_pcb *pcb = tcp_new();
    if (!pcb)
        return false;
    if (tcp_bind(pcb, IP4_ADDR_ANY, port) != ERR_OK) {
        tcp_close(pcb);
        return false;
    }
    err_t error = ERR_OK;
    tcp_pcb *listener = tcp_listen_with_backlog_and_err(pcb, TCP_DEFAULT_LISTEN_BACKLOG, &error);
    if (!listener) {
        tcp_close(pcb);
        return false;
    }
    tcp_arg(listener, this);
    tcp_accept(listener, accepted);
    m_listeners[port] = listener;
    return true;
}

void LwipStack::input(const uint8_t *data, size_t size, uint32_t destination, uint16_t destinationPort, bool syn)
{
    if (syn && !ensureListener(destinationPort)) {
        helper::log(helper::LogLevel::Warning, "cannot listen on port %u", destinationPort);
        return;
    }
    pbuf *packet = pbuf_alloc(PBUF_RAW, u16_t(size), PBUF_RAM);
    if (!packet)
        return;
    std::memcpy(packet->payload, data, size);
    // Written directly: netif_set_ipaddr() would end every connection to the previous address.
    ip4_addr_set_u32(ip_2_ip4(&m_interface.ip_addr), destination);
    if (m_interface.input(packet, &m_interface) != ERR_OK)
        pbuf_free(packet);
}

uint32_t LwipStack::runTimers()
{
    sys_check_timeouts();
    return sys_timeouts_sleeptime();
}
