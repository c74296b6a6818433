#include "tun_device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool permissionError(int error)
{
    return error == EPERM || error == EACCES;
}

} // namespace

TunDevice::~TunDevice()
{
    if (m_fd >= 0)
        close(m_fd);
}

TunDevice::Result TunDevice::open(const std::string &name, int mtu)
{
    m_fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::string("/dev/net/tun: ") + std::strerror(errno);
        return permissionError(errno) ? Result::NoPermission : Result::Failed;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    if (ioctl(m_fd, TUNSETIFF, &request) < 0) {
        const int error = errno;
        m_error = std::string("cannot create ") + name + ": " + std::strerror(error);
        // Another process holding a device of that name gives EBUSY, not a permission error.
        return permissionError(error) ? Result::NoPermission : Result::Failed;
    }
    // Not persistent: the device goes away with the last descriptor, that is with this process.
    ioctl(m_fd, TUNSETPERSIST, 0);

    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0) {
        m_error = std::string("socket: ") + std::strerror(errno);
        return Result::Failed;
    }
    request.ifr_mtu = mtu;
    const bool mtuSet = ioctl(control, SIOCSIFMTU, &request) == 0;
    const int mtuError = errno;
    close(control);
    if (!mtuSet) {
        m_error = std::string("cannot set the MTU of ") + name + ": " + std::strerror(mtuError);
        return permissionError(mtuError) ? Result::NoPermission : Result::Failed;
    }
    return Result::Ok;
}
