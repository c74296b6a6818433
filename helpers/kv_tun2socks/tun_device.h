#pragma once
#include <string>

// A TUN device (IPv4 and IPv6 packets without a packet-information header) that exists only as
// long as this process holds it open. Addresses and routes are the client's business.
class TunDevice
{
public:
    enum class Result { Ok, NoPermission, Failed };

    ~TunDevice();
    Result open(const std::string &name, int mtu);
    int fd() const { return m_fd; }
    const std::string &error() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};
