#pragma once
// Where the game looks for extra missions: the content server's bundle address and an optional
// pinned SHA-256 of the bundle file, from a content settings file, overridable on the command
// line.
#include <string>

#include "engine/platform/download.h"

namespace grit {
class ContentLibrary;
class Engine;
}  // namespace grit

namespace game {

struct BundleSettings {
    /// The local server of scripts/serve-bundles.
    static constexpr const char* kDefaultUrl = "http://127.0.0.1:8765/extra_missions.bundle";
    static constexpr const char* kPath = "settings/bundles.json";

    std::string bundleUrl = kDefaultUrl;
    /// 64 hex digits, or empty for no pin.
    std::string sha256;
    /// Why the settings could not be used (the file's error line); empty when they can. A
    /// loader then downloads nothing and shows this.
    std::string fault;
    /// Time-outs and the size limit of the download (tests shorten them).
    grit::DownloadOptions download;

    /// The settings the game was set up with; the defaults when none were provided.
    static const BundleSettings& of(const grit::Engine& engine);
};

/// True for "" and for 64 hexadecimal digits.
bool isSha256Pin(const std::string& text);

/// Reads the settings file at a content path. A fault (bad JSON, an unknown key, a value of the
/// wrong type, a pin that is not 64 hex digits) is one error line naming the file and the entry,
/// and leaves `fault` set.
BundleSettings loadBundleSettings(const grit::ContentLibrary& content,
                                  const std::string& path = BundleSettings::kPath);
BundleSettings parseBundleSettings(const std::string& text, const std::string& name);

}  // namespace game
