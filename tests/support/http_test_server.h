#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: an ephemeral port, fixed responses by path, a
// hit count per path, and responses that misbehave on purpose (a body shorter than its
// Content-Length, a body that stalls). It stops, and joins its threads, when destroyed.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace grit::test {

struct HttpResponse {
    int status = 200;
    std::string body;
    /// Extra header lines ("Location: /other").
    std::vector<std::string> headers;
    /// Content-Length to announce instead of the body's size (-1: the real size).
    long long declaredLength = -1;
    /// No Content-Length at all: the body ends when the connection closes.
    bool omitLength = false;
    /// Sends the headers and this many bytes of the body, then stays silent until the server
    /// stops (-1: no stall).
    long long stallAfter = -1;
};

class HttpTestServer {
  public:
    /// Listens on 127.0.0.1 at a port the system picks; throws when it cannot.
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    /// What a GET of `path` answers; unknown paths answer 404.
    void route(const std::string& path, HttpResponse response);
    /// "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;
    int port() const { return port_; }
    /// Requests for `path` so far.
    int hits(const std::string& path) const;

  private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, HttpResponse> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace grit::test
