/*
 * Binds a loopback socket to port 0 so that the system picks a port, reads the number back and
 * closes the socket. The port is not reserved for the caller afterwards.
 */
#include "support/free_port.h"

#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QL::Testing {

int FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    const bool found =
        ::bind(socket, generic, size) == 0 && ::getsockname(socket, generic, &size) == 0;
    ::close(socket);
    if (!found) {
        throw std::runtime_error("There is no free port.");
    }
    return ntohs(address.sin_port);
}

}  // namespace QL::Testing
