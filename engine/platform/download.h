#pragma once
// Downloads over HTTP and HTTPS, driven from the main thread: libcurl's multi interface, polled
// once a frame. Every failure (no connection, a time-out, an HTTP error status, a cut-off or
// oversized body, a digest that does not match) finishes the download with a non-empty error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/sequence.h"
#include "engine/core/system.h"

namespace grit {

struct DownloadOptions {
    size_t maxBytes = size_t{32} << 20;
    long connectTimeoutMs = 10000;
    /// Slower than this many bytes a second for `lowSpeedSeconds`: the transfer has stalled.
    long lowSpeedBytesPerSecond = 64;
    long lowSpeedSeconds = 20;
    /// The whole transfer, in milliseconds; 0 leaves only the stall rule.
    long totalTimeoutMs = 300000;
    long maxRedirects = 3;
    /// The body's expected SHA-256 (64 hex digits, any case); empty: not checked.
    std::string sha256;
};

namespace detail {
struct DownloadState;
}

/// One download. Releasing it (or destroying the handle) aborts a running transfer and frees
/// its memory.
class Download {
  public:
    Download() = default;
    Download(Download&&) noexcept = default;
    Download& operator=(Download&& other) noexcept;
    ~Download() { release(); }

    /// Started and not released.
    bool valid() const { return state_ != nullptr; }
    bool finished() const;
    /// After it finished: empty on success, otherwise what went wrong.
    const std::string& error() const;
    const std::string& body() const;
    /// Bytes of the body received so far, and the announced total (0 while unknown).
    uint64_t bytesReceived() const;
    uint64_t bytesTotal() const;
    /// Completes when the download finishes, for a sequence to wait on.
    Operation operation() const;
    void release();

  private:
    friend class Downloader;
    explicit Download(std::shared_ptr<detail::DownloadState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::DownloadState> state_;
};

struct DownloaderConfig {
    /// Each frame's poll waits until every running download has finished (within its
    /// time-outs), so a download ends in the frame after it started: recorded input then
    /// replays against the same frames.
    bool finishWithinFrame = false;
};

/// The engine's downloads: an engine system that advances every transfer at the start of each
/// frame.
class Downloader : public EngineSystem {
  public:
    explicit Downloader(DownloaderConfig config = {});
    ~Downloader() override;
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    /// Starts a download of `url` (http or https only). A refused address gives a download that
    /// has already finished with an error.
    Download start(const std::string& url, const DownloadOptions& options = {});
    void beginFrame(Engine&) override;
    /// Advances every transfer without waiting.
    void poll();
    /// Waits up to `ms` for network activity of a running transfer, then polls. For tests,
    /// between frames, instead of spinning.
    void waitAndPoll(int ms);
    size_t runningCount() const;
    /// Downloads started since the downloader was made.
    int startedCount() const { return started_; }
    const DownloaderConfig& config() const { return config_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    DownloaderConfig config_;
    int started_ = 0;
};

/// Adds the downloader to the engine once (later calls return the first one).
Downloader& installDownloads(class Engine& engine, DownloaderConfig config = {});

}  // namespace grit
