// udp_echo_client ADDRESS PORT [once]: sends a datagram from an unconnected socket, as most UDP
// programs do, and exits 0 once it comes back unchanged (1 after a few unanswered tries); with
// "once", sends a single datagram and exits at once.
// Copied to different paths, it is a program the per-application list can name.
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    const bool once = argc == 4 && std::strcmp(argv[3], "once") == 0;
    if ((argc != 3 && !once) || inet_pton(AF_INET, argv[1], &peer.sin_addr) != 1)
        return 2;
    peer.sin_port = htons(uint16_t(std::atoi(argv[2])));
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 2;
    const char message[] = "echo me";
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (sendto(fd, message, sizeof message, 0, reinterpret_cast<sockaddr *>(&peer), sizeof peer) < 0 && once)
            return 1;
        if (once)
            return 0;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 250) == 1) {
            char answer[64];
            const ssize_t n = recv(fd, answer, sizeof answer, 0);
            return n == ssize_t(sizeof message) && std::memcmp(answer, message, sizeof message) == 0 ? 0 : 1;
        }
    }
    return 1;
}
