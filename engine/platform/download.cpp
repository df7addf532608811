// Downloads over libcurl's multi interface, polled on the main thread.
#include "engine/platform/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/version.h"
#include "engine/platform/sha256.h"

namespace grit {

namespace detail {

// Shared by the caller's Download and the running Transfer. The curl callbacks hold a plain
// pointer to it, which stays valid because the Transfer keeps its reference until the easy handle
// is gone.
struct DownloadState {
    std::string url;
    DownloadOptions options;
    Operation done;
    bool finished = false;
    // Set when the Download lets go; the next data callback or poll() then stops the transfer.
    bool released = false;
    std::string error;
    std::string body;
    // Stays 0 while the server has announced no length.
    uint64_t total = 0;
    std::string statusLine;  // of the last response, "HTTP/1.1 404 Not Found"
    // Tells our own abort in onBody() apart from other write errors, so complete() can name the
    // limit.
    bool tooBig = false;
};

}  // namespace detail

namespace {

using detail::DownloadState;

// Whole mebibytes are shortened: 8388608 gives "8 MiB", while 1500000 gives "1500000 bytes".
std::string sizeText(size_t bytes) {
    if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool allowedScheme(const std::string& url) {
    std::string scheme = url.substr(0, url.find("://"));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The separator must be tested as well: without one, substr() returns the whole text and a
    // bare "http" would pass.
    return url.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

void finish(DownloadState& s, std::string error) {
    // The result is in place before the operation completes, so whoever reacts to it finds the
    // final state. A failed download keeps no partial body.
    s.finished = true;
    s.error = std::move(error);
    if (!s.error.empty()) s.body.clear();
    s.done.complete();
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<DownloadState*>(user);
    const size_t n = size * count;
    if (s.released) return 0;
    // Covers responses that announce no length. The limit itself is allowed: with maxBytes 10 and
    // 8 bytes held, a chunk of 2 fits and a chunk of 3 aborts.
    if (s.body.size() + n > s.options.maxBytes) {
        s.tooBig = true;
        return 0;  // aborts the transfer
    }
    s.body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<DownloadState*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    // Each response in a redirect chain starts with its own status line, so the last one seen
    // belongs to the final answer.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        s.statusLine = line.substr(0, 200);
        s.body.clear();  // a redirect's body is not the download
    }
    return n;
}

// "HTTP 404 Not Found" from the status line and code.
std::string statusText(long code, const std::string& statusLine) {
    std::string text = "HTTP " + std::to_string(code);
    // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 enclose the code, and the reason starts
    // at 13. HTTP/2 sends no reason, which leaves just "HTTP 404".
    const size_t first = statusLine.find(' ');
    const size_t second = first == std::string::npos ? first : statusLine.find(' ', first + 1);
    if (second != std::string::npos) {
        std::string reason = statusLine.substr(second + 1);
        // The reason is the server's text and ends up in messages, so control characters are taken
        // out.
        std::erase_if(reason, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
        if (!reason.empty()) text += " " + reason;
    }
    return text;
}

// "host:port" of an address, for messages.
std::string hostOf(const std::string& url) {
    const size_t start = url.find("://");
    std::string rest = start == std::string::npos ? url : url.substr(start + 3);
    // The path is cut off before the search for '@', so one in the path is not mistaken for the
    // end of the login: "me@host:8080/a@b" gives "host:8080".
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const size_t at = rest.rfind('@');  // no user name or password in a message
    return at == std::string::npos ? rest : rest.substr(at + 1);
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

struct Downloader::Impl {
    struct Transfer {
        std::shared_ptr<DownloadState> state;
        CURL* easy = nullptr;
        // libcurl keeps the address of this buffer, so a Transfer must not move; that is why the
        // vector holds pointers.
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;

    Impl() {
        // The global setup must come before other libcurl calls and is shared by all Downloader
        // instances in the process.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
    }
    ~Impl() {
        // Easy handles have to leave the multi handle before it is cleaned up.
        for (auto& t : transfers)
            drop(*t);
        curl_multi_cleanup(multi);
    }

    void drop(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        // A null handle marks the transfer as over: a second drop() does nothing, and poll()
        // erases the entry.
        t.easy = nullptr;
    }

    void complete(Transfer& t, CURLcode result) {
        DownloadState& s = *t.state;
        // Everything needed from the easy handle is read here, because drop() frees it before the
        // result is sorted out.
        const std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
        curl_off_t announced = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        const std::string server = hostOf(s.url);
        drop(t);
        // Must come first: an abort from onBody() arrives as a general write error and would
        // otherwise be reported as such.
        if (s.tooBig || result == CURLE_FILESIZE_EXCEEDED)
            return finish(s,
                          "the file is larger than the limit of " + sizeText(s.options.maxBytes));
        if (result == CURLE_PARTIAL_FILE)
            return finish(s, "the download ended early: " + std::to_string(s.body.size()) + " of " +
                                 std::to_string(announced) + " bytes");
        if (result == CURLE_OPERATION_TIMEDOUT) return finish(s, "timed out (" + detail + ")");
        if (result == CURLE_COULDNT_CONNECT)
            return finish(s, "cannot connect to " + server + " (" + detail + ")");
        if (result == CURLE_COULDNT_RESOLVE_HOST)
            return finish(s, "cannot find the server (" + detail + ")");
        if (result != CURLE_OK) return finish(s, detail);
        // An HTTP error status still counts as a successful transfer for libcurl, so an error page
        // would pass as the file without this test.
        if (code < 200 || code >= 300) return finish(s, statusText(code, s.statusLine));
        if (!s.options.sha256.empty()) {
            const std::string got = sha256Hex(s.body);
            // The expected digest is lowered so that it may be given in capitals; this relies on
            // sha256Hex() returning lower case.
            if (got != lower(s.options.sha256))
                return finish(
                    s, "the file's SHA-256 is " + got + ", expected " + lower(s.options.sha256));
        }
        finish(s, "");
    }

    void poll() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            for (auto& t : transfers)
                if (t->easy == msg->easy_handle) {
                    // The result is passed by value, since the message does not outlive the
                    // removal of its handle in drop(). The entry itself stays until the erase
                    // below, so this loop's iterators hold.
                    complete(*t, msg->data.result);
                    break;
                }
        }
        for (auto& t : transfers) {
            if (!t->easy) continue;
            curl_off_t length = -1;
            if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                    CURLE_OK &&
                length > 0)
                t->state->total = static_cast<uint64_t>(length);
        }
        // Removes both the transfers completed above and those whose Download was released.
        std::erase_if(transfers, [&](const std::unique_ptr<Transfer>& t) {
            if (t->state->released) drop(*t);
            return !t->easy;
        });
    }

    bool anyRunning() const {
        return std::any_of(transfers.begin(), transfers.end(),
                           [](const auto& t) { return t->easy && !t->state->released; });
    }
};

Download& Download::operator=(Download&& other) noexcept {
    // Without this test, assigning a Download to itself would release its own transfer.
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
    }
    return *this;
}

bool Download::finished() const {
    return state_ && state_->finished;
}

const std::string& Download::error() const {
    static const std::string none;
    return state_ ? state_->error : none;
}

const std::string& Download::body() const {
    static const std::string none;
    return state_ ? state_->body : none;
}

uint64_t Download::bytesReceived() const {
    // This is the size of the body held now, so it falls back to 0 on a redirect or a failure.
    return state_ ? state_->body.size() : 0;
}
uint64_t Download::bytesTotal() const {
    return state_ ? state_->total : 0;
}
Operation Download::operation() const {
    return state_ ? state_->done : Operation();
}

void Download::release() {
    if (!state_) return;
    // The transfer may hold the state until the next poll(), so the flag tells it to stop, and the
    // swap gives the memory back at once where clear() would keep the capacity.
    state_->released = true;
    std::string().swap(state_->body);
    state_.reset();
}

Downloader::Downloader(DownloaderConfig config)
    : impl_(std::make_unique<Impl>()), config_(config) {}

Downloader::~Downloader() = default;

Download Downloader::start(const std::string& url, const DownloadOptions& options) {
    // Refused addresses count too. Failures here are not thrown: the caller gets a Download that
    // is already finished, with its error set.
    ++started_;
    auto state = std::make_shared<DownloadState>();
    state->url = url;
    state->options = options;
    if (url.empty()) {
        finish(*state, "no address");
        return Download(state);
    }
    if (!allowedScheme(url)) {
        finish(*state, "only http and https addresses are allowed");
        return Download(state);
    }
    auto t = std::make_unique<Impl::Transfer>();
    t->state = state;
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // allowedScheme() sees only the first address; this holds redirects to the same two schemes.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    // A transfer slower than this for lowSpeedSeconds ends as a timeout, so a stalled server is
    // caught even when the total time is unlimited.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // Refuses a file by its announced length, before its body is fetched.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, state.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, state.get());
    const std::string agent = std::string("gritline/") + kEngineVersion;
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
    if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
        // Freed by hand, as the transfer is not in the list yet and the handle never joined the
        // multi handle that drop() removes it from.
        curl_easy_cleanup(e);
        finish(*state, "cannot start the download");
        return Download(state);
    }
    impl_->transfers.push_back(std::move(t));
    poll();  // resolve and connect right away
    return Download(state);
}

void Downloader::beginFrame(Engine&) {
    if (!config_.finishWithinFrame) return poll();
    poll();
    // Blocks the frame until each unreleased transfer has ended; 100 ms is only the longest single
    // wait, as activity on a socket ends it early.
    while (impl_->anyRunning())
        waitAndPoll(100);
}

void Downloader::poll() {
    impl_->poll();
}

void Downloader::waitAndPoll(int ms) {
    // curl_multi_poll() sleeps the full time even with nothing to wait for, so it is skipped when
    // idle.
    if (impl_->anyRunning()) curl_multi_poll(impl_->multi, nullptr, 0, ms, nullptr);
    poll();
}

size_t Downloader::runningCount() const {
    // Unlike anyRunning(), this includes released transfers until the next poll() drops them.
    return static_cast<size_t>(std::count_if(impl_->transfers.begin(), impl_->transfers.end(),
                                             [](const auto& t) { return t->easy != nullptr; }));
}

Downloader& installDownloads(Engine& engine, DownloaderConfig config) {
    // The first call decides the configuration; later ones get the existing system and their
    // config is ignored.
    if (Downloader* d = engine.system<Downloader>()) return *d;
    return engine.addSystem(std::make_unique<Downloader>(config));
}

}  // namespace grit
