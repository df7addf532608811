// The loopback HTTP server of the download tests.
#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace grit::test {

namespace {

// Text for the status line. A code without a case of its own gets a neutral word, so a route may
// use whatever status a test needs.
const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// send() may take part of the data, so the loop goes on from where it stopped: of 5000 bytes with
// 3000 taken, the next call offers the last 2000. MSG_NOSIGNAL turns a client that hung up into a
// false result instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

HttpTestServer::HttpTestServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket() failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() below reads back which one.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        // The socket is closed by hand before this throw, because a destructor does not run for an
        // object whose constructor failed.
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, once the socket listens and port_ is set. Clients that connect before the
    // thread reaches accept() wait in the backlog.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard lock(mutex_);  // a stalled response checks the flag under the lock
        stopping_ = true;
    }
    stopped_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);
    // Joined before connections_ is taken, so that no further connection thread can be added
    // behind the swap.
    acceptor_.join();
    ::close(listenFd_);
    std::vector<std::thread> connections;
    {
        // The threads are moved out and joined without the lock, since serve() needs the same
        // mutex to finish.
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& t : connections)
        t.join();
}

void HttpTestServer::route(const std::string& path, HttpResponse response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int HttpTestServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void HttpTestServer::acceptLoop() {
    while (!stopping_) {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpTestServer::serve(int fd) {
    // A client that connects and stays silent gives up its thread after 2 s without data, so the
    // destructor's join cannot hang on it.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const size_t start = request.find(' ');
    // Without a first space the search is skipped, as npos + 1 would wrap to 0. For "GET /a
    // HTTP/1.1" the spaces are at 3 and 6, which gives the 2 characters "/a". A malformed request
    // counts as the empty path.
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    const std::string path =
        end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
    HttpResponse response;
    {
        // The response is copied under the lock, so route() may replace it while this one is being
        // sent.
        std::lock_guard lock(mutex_);
        ++hits_[path];
        auto it = routes_.find(path);
        if (it != routes_.end())
            response = it->second;
        else
            response = {404, "no such file\n"};
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       reason(response.status) + "\r\nConnection: close\r\n";
    if (!response.omitLength)
        head += "Content-Length: " +
                std::to_string(response.declaredLength >= 0
                                   ? response.declaredLength
                                   : static_cast<long long>(response.body.size())) +
                "\r\n";
    for (const std::string& h : response.headers)
        head += h + "\r\n";
    head += "\r\n";
    std::string body = response.body;
    // With a 10-byte body and stallAfter 4 the header still announces 10, but 4 bytes go out. A
    // stallAfter beyond the body sends it whole and then stalls.
    if (response.stallAfter >= 0 && static_cast<size_t>(response.stallAfter) < body.size())
        body.resize(static_cast<size_t>(response.stallAfter));
    if (sendAll(fd, head) && sendAll(fd, body) && response.stallAfter >= 0) {
        std::unique_lock lock(mutex_);
        // Waiting releases the mutex, so other connections are still served during a stall.
        stopped_.wait(lock, [this] { return stopping_.load(); });
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace grit::test
