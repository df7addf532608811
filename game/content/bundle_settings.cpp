// Reading the bundle settings file.
#include "game/content/bundle_settings.h"

#include <cctype>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"

namespace game {

namespace {

// Counted in bytes of the text; an address of exactly this length still passes.
constexpr size_t kMaxUrl = 2048;

// Returns the first fault found, or an empty string when the settings are good. Values are written
// to `out` as they pass, so a bad sha256 can follow an already stored bundleUrl; the caller has to
// discard `out` on a fault.
std::string check(const nlohmann::json& j, BundleSettings& out) {
    if (!j.is_object()) return "expected an object, got " + grit::describeJson(j);
    // Unknown keys are refused so that a misspelt entry is reported instead of silently leaving
    // its default in force. The key is cut to 40 characters to keep the error line short.
    for (const auto& [key, value] : j.items())
        if (key != "format" && key != "version" && key != "bundleUrl" && key != "sha256")
            return key.substr(0, 40) + ": unknown entry";
    if (!j.contains("format") || j["format"] != "gritline-bundle-settings")
        return "format: expected \"gritline-bundle-settings\"";
    if (!j.contains("version") || j["version"] != 1) return "version: expected 1";
    // Both remaining entries are optional: without them the default address and an empty pin
    // stand.
    if (j.contains("bundleUrl")) {
        const nlohmann::json& url = j["bundleUrl"];
        if (!url.is_string()) return "bundleUrl: expected text, got " + grit::describeJson(url);
        if (url.get_ref<const std::string&>().size() > kMaxUrl)
            return "bundleUrl: longer than 2048 characters";
        out.bundleUrl = url.get<std::string>();
    }
    if (j.contains("sha256")) {
        const nlohmann::json& pin = j["sha256"];
        if (!pin.is_string() || !isSha256Pin(pin.get<std::string>()))
            return "sha256: expected 64 hexadecimal digits or \"\", got " + grit::describeJson(pin);
        out.sha256 = pin.get<std::string>();
    }
    return {};
}

}  // namespace

const BundleSettings& BundleSettings::of(const grit::Engine& engine) {
    // Static because a reference to it is returned and must outlive the call.
    static const BundleSettings defaults;
    const BundleSettings* s = engine.service<BundleSettings>();
    return s ? *s : defaults;
}

bool isSha256Pin(const std::string& text) {
    if (text.empty()) return true;
    if (text.size() != 64) return false;
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

BundleSettings parseBundleSettings(const std::string& text, const std::string& name) {
    BundleSettings out;
    std::string error;
    std::optional<nlohmann::json> j = grit::parseJsonBounded(text, name, error, 8);
    if (j) {
        error = check(*j, out);
        if (!error.empty()) error = name + ": " + error;
    }
    if (!error.empty()) {
        grit::log::error(error);
        // Drops whatever check() had already filled in, so a faulty file never leaves a mix of its
        // values and the defaults.
        out = BundleSettings{};
        out.fault = error;
    }
    return out;
}

BundleSettings loadBundleSettings(const grit::ContentLibrary& content, const std::string& path) {
    std::string error;
    std::optional<std::string> text =
        content.readText(path, &error, grit::files::FileKind::Settings);
    if (!text) {
        BundleSettings out;
        // The fault is never left empty here, since an empty one would tell the loader that the
        // settings are usable.
        out.fault = path + ": " + (error.empty() ? "cannot be read" : error);
        grit::log::error(out.fault);
        return out;
    }
    return parseBundleSettings(*text, path);
}

}  // namespace game
