// Downloads against a loopback server the test starts: what finishes as a success, every way a
// download fails (each with an error text), progress while it runs, and release.
#include "engine/platform/download.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>

#include "engine/core/engine.h"
#include "engine/platform/sha256.h"
#include "tests/support/http_test_server.h"

namespace grit {
namespace {

using test::HttpResponse;
using test::HttpTestServer;

// Polls until the download finishes; a real-time bound keeps a fault from hanging the test.
void waitFor(Downloader& d, const Download& dl) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The handle does not move forward by itself: its state changes as the downloader is polled,
    // so waiting and polling go together.
    while (!dl.finished() && std::chrono::steady_clock::now() < deadline)
        d.waitAndPoll(20);
    ASSERT_TRUE(dl.finished());
}

// Larger than the 2000 bytes that small() allows, for the cases that must run into the limit.
const std::string kBody(3000, 'x');

// The error is matched as a part of the full text, and an empty one switches the case to the
// checks for success.
struct Case {
    const char* name;
    HttpResponse response;
    DownloadOptions options;
    std::string error;  // "" for success
};

DownloadOptions small() {
    DownloadOptions o;
    o.maxBytes = 2000;
    // Short, so the case that stalls ends quickly and far inside the 10 s that waitFor() allows.
    o.totalTimeoutMs = 400;
    o.connectTimeoutMs = 2000;
    return o;
}

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char can hold, hence the step
    // through unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Keeps the limits of small() and adds the digest the body must have.
DownloadOptions pinned(std::string digest) {
    DownloadOptions o = small();
    o.sha256 = std::move(digest);
    return o;
}

TEST(Download, EndsInSuccessOrInAnErrorThatSaysWhy) {
    const std::string body = "bundle bytes";
    // The body is 12 bytes long, so declaring 1000 gives "12 of 1000 bytes". The large body is
    // sent once with its length and once without; in the second form only counting the bytes that
    // arrive can reveal that it passes the limit.
    const Case cases[] = {
        {"ok", {200, body}, small(), ""},
        {"missing", {404, "<html>not here</html>"}, small(), "HTTP 404 Not Found"},
        {"server_error", {500, "oops"}, small(), "HTTP 500 Internal Server Error"},
        {"truncated",
         {.status = 200, .body = body, .declaredLength = 1000},
         small(),
         "the download ended early: 12 of 1000 bytes"},
        {"too_big", {200, kBody}, small(), "the file is larger than the limit of 2000 bytes"},
        {"too_big_unannounced",
         {.status = 200, .body = kBody, .omitLength = true},
         small(),
         "the file is larger than the limit of 2000 bytes"},
        {"stalls", {.status = 200, .body = body, .stallAfter = 4}, small(), "timed out"},
        {"pinned", {200, body}, pinned(sha256Hex(body)), ""},
        {"pinned_upper_case", {200, body}, pinned(upper(sha256Hex(body))), ""},
        {"wrong_digest",
         {200, body},
         pinned(sha256Hex("other")),
         "the file's SHA-256 is " + sha256Hex(body) + ", expected " + sha256Hex("other")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts its hit count at zero, so the check for exactly one
        // request also shows that a failure is not retried.
        HttpTestServer server;
        server.route("/file", c.response);
        Downloader downloads;
        Download dl = downloads.start(server.url("/file"), c.options);
        waitFor(downloads, dl);
        if (c.error.empty()) {
            EXPECT_EQ(dl.error(), "");
            EXPECT_EQ(dl.body(), body);
        } else {
            EXPECT_NE(dl.error().find(c.error), std::string::npos) << dl.error();
            EXPECT_EQ(dl.body(), "") << "a failed download keeps no bytes";
        }
        // The operation ends on failure as well as on success, so code that waits on it is not
        // left hanging.
        EXPECT_TRUE(dl.operation().done());
        EXPECT_EQ(server.hits("/file"), 1);
    }
}

TEST(Download, FollowsAFewRedirectsAndNoMore) {
    // The chain from /a over /b to /file has two redirects. A limit of 2 must let it through and a
    // limit of 1 must stop it.
    HttpTestServer server;
    server.route("/a", {.status = 302, .headers = {"Location: /b"}});
    server.route("/b", {.status = 302, .headers = {"Location: /file"}});
    server.route("/file", {200, "payload"});
    server.route("/elsewhere", {.status = 302, .headers = {"Location: file:///etc/passwd"}});
    Downloader downloads;
    DownloadOptions two = small();
    two.maxRedirects = 2;
    Download ok = downloads.start(server.url("/a"), two);
    waitFor(downloads, ok);
    EXPECT_EQ(ok.error(), "");
    EXPECT_EQ(ok.body(), "payload");

    DownloadOptions one = two;
    one.maxRedirects = 1;
    Download tooMany = downloads.start(server.url("/a"), one);
    waitFor(downloads, tooMany);
    EXPECT_NE(tooMany.error().find("redirect"), std::string::npos) << tooMany.error();

    // Two redirects are allowed and only one is needed, so the limit cannot be what fails here:
    // the target is refused because it leaves HTTP.
    Download toFile = downloads.start(server.url("/elsewhere"), two);
    waitFor(downloads, toFile);
    EXPECT_NE(toFile.error(), "");
    EXPECT_EQ(toFile.body(), "");
}

TEST(Download, RefusesAddressesThatAreNotHttpBeforeAnyTraffic) {
    Downloader downloads;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x", ""}) {
        Download dl = downloads.start(url);
        // Checked without any polling: start() itself must return a finished download that holds
        // an error, and nothing may be left running.
        EXPECT_TRUE(dl.finished()) << url;
        EXPECT_NE(dl.error(), "") << url;
        EXPECT_EQ(downloads.runningCount(), 0u) << url;
    }
}

TEST(Download, AServerThatIsNotThereIsAnError) {
    std::string url;
    {
        // The server lives only long enough to give out an address. Once it is destroyed, the URL
        // names a port where it no longer listens.
        HttpTestServer gone;
        url = gone.url("/file");
    }
    Downloader downloads;
    Download dl = downloads.start(url, small());
    waitFor(downloads, dl);
    const std::string host = url.substr(7, url.find('/', 7) - 7);
    // rfind with position 0 tests whether the text starts this way. What follows the bracket is
    // left open, as the reason may be worded differently between systems.
    EXPECT_EQ(dl.error().rfind("cannot connect to " + host + " (", 0), 0u) << dl.error();
}

TEST(Download, ShowsProgressWhileRunningAndReleasesOnRequest) {
    HttpTestServer server;
    // The server sends 300 of the 1000 bytes and then pauses, which holds the download at a known
    // point.
    server.route("/slow", {.status = 200, .body = std::string(1000, 'y'), .stallAfter = 300});
    Downloader downloads;
    DownloadOptions o = small();
    // Replaces the 400 ms of small(), which could end the download before its progress is
    // examined.
    o.totalTimeoutMs = 60000;
    Download dl = downloads.start(server.url("/slow"), o);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dl.bytesReceived() < 300 && std::chrono::steady_clock::now() < deadline)
        downloads.waitAndPoll(20);
    EXPECT_FALSE(dl.finished());
    EXPECT_EQ(dl.bytesReceived(), 300u);
    EXPECT_EQ(dl.bytesTotal(), 1000u);
    EXPECT_EQ(downloads.runningCount(), 1u);

    // Taken before the release, because the handle is no longer valid afterwards.
    Operation op = dl.operation();
    dl.release();
    EXPECT_FALSE(dl.valid());
    // After this poll the released transfer is no longer counted as running. Its operation stays
    // unfinished: giving up a download is not reported as completing it.
    downloads.poll();
    EXPECT_EQ(downloads.runningCount(), 0u);
    EXPECT_FALSE(op.done());
}

TEST(Download, CanFinishWithinTheFrameForReplays) {
    HttpTestServer server;
    server.route("/file", {200, "payload"});
    Engine engine;
    Downloader& downloads = installDownloads(engine, {.finishWithinFrame = true});
    // A second install returns the downloader already there, and its default options do not undo
    // finishWithinFrame, as the step below shows.
    EXPECT_EQ(&installDownloads(engine), &downloads);
    Download dl = downloads.start(server.url("/file"), small());
    // A single step must carry the whole transfer, with no polling by the test, so that the result
    // falls in the same frame on each run.
    engine.step(1.0 / 64);
    EXPECT_TRUE(dl.finished());
    EXPECT_EQ(dl.body(), "payload");
}

}  // namespace
}  // namespace grit
