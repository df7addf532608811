// Reading a scene bundle: the archive, then the manifest, then the manifest against the members.
#include "engine/assets/scene_bundle.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/core/json_read.h"
#include "engine/core/version.h"

namespace grit {

namespace {

// Reads a bundle's bytes into a SceneBundle, or refuses them at the first fault with a message.
// The checks run from the outside in: the archive, the manifest's size and JSON, its keys, its
// format and versions, its paths and scene names, and last its lists against the members. Later
// steps rely on earlier ones, so their order matters. The result is filled in locally and handed
// out once everything has passed. bundleManifestText writes the matching manifest from the same
// constants.
constexpr size_t kMaxSceneName = 64;
constexpr int kManifestDepth = 8;

// With no slash or dot allowed, a name fits the "scenes/<name>.json" pattern by which the content
// library looks scenes up.
bool validSceneName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSceneName) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// Reads one list of paths from the manifest; false with `error` on the first fault.
bool readPaths(const nlohmann::json& manifest, const char* key, std::vector<std::string>& out,
               std::string& error) {
    // Indexing a const JSON object requires that the key exists; readSceneBundle checks this for
    // all keys before calling.
    const nlohmann::json& list = manifest[key];
    if (!list.is_array()) {
        error = std::string(key) + ": expected a list of paths, got " + describeJson(list);
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        if (!list[i].is_string()) {
            error = at + ": expected a path, got " + describeJson(list[i]);
            return false;
        }
        std::string path = list[i].get<std::string>();
        if (std::string fault = archivePathFault(path); !fault.empty()) {
            error = at + ": " + fault;
            return false;
        }
        // On a later fault the paths read so far stay in the output, so the caller must discard it
        // on false.
        out.push_back(std::move(path));
    }
    return true;
}

}  // namespace

// "scenes/Yard.json" gives "Yard". Just the last extension is cut, so "Yard.v2.json" gives
// "Yard.v2", and a name that starts with its sole dot, such as ".json", is kept whole.
// validSceneName refuses both for the dot that remains.
std::string SceneBundle::sceneName(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

std::vector<std::string> SceneBundle::sceneNames() const {
    std::vector<std::string> names;
    for (const std::string& p : scenePaths)
        names.push_back(sceneName(p));
    return names;
}

std::optional<SceneBundle> readSceneBundle(std::string_view bytes, const std::string& name,
                                           std::string& error, const BundleLimits& limits) {
    // The argument may be the error string itself, as in fail(error). That works because the new
    // text is built in full before it is assigned.
    auto fail = [&](const std::string& what) {
        error = name + ": " + what;
        return std::nullopt;
    };
    std::optional<std::vector<ArchiveMember>> members = readArchive(bytes, limits.archive, error);
    if (!members) return fail(error);
    if (members->empty() || members->front().path != kBundleManifest)
        return fail(std::string("the first member must be ") + kBundleManifest);
    const std::string& text = members->front().bytes;
    // Checked before parsing, so an oversized manifest costs no parse.
    if (text.size() > limits.maxManifestBytes)
        return fail(std::string(kBundleManifest) + ": larger than " +
                    std::to_string(limits.maxManifestBytes) + " bytes");
    std::optional<nlohmann::json> manifest =
        parseJsonBounded(text, kBundleManifest, error, kManifestDepth);
    if (!manifest) return fail(error);
    const std::string where = std::string(kBundleManifest) + ": ";
    if (!manifest->is_object())
        return fail(where + "expected an object, got " + describeJson(*manifest));
    // Used in both directions: an entry outside this list is refused, and so is a manifest that
    // lacks one of them. A key added here becomes mandatory, so bundleManifestText must write it
    // too.
    static const char* const kKeys[] = {"format", "version", "engine", "scenes", "assets"};
    for (const auto& item : manifest->items()) {
        const std::string& key = item.key();
        if (std::find_if(std::begin(kKeys), std::end(kKeys),
                         [&](const char* k) { return key == k; }) == std::end(kKeys))
            return fail(where + "unknown entry '" + key.substr(0, 40) + "'");
    }
    for (const char* key : kKeys)
        if (!manifest->contains(key)) return fail(where + "no '" + key + "' entry");

    const nlohmann::json& format = (*manifest)["format"];
    // A value that is not a string compares unequal, so no separate type check is needed.
    if (format != kBundleFormat)
        return fail(where + "format: expected \"" + kBundleFormat + "\", got " +
                    describeJson(format));
    const nlohmann::json& version = (*manifest)["version"];
    // The type is tested first, so the conversion runs on integers alone; "1" and 1.0 are both
    // refused.
    if (!version.is_number_integer() || version.get<long long>() != kBundleVersion)
        return fail(where + "version: this game reads version " + std::to_string(kBundleVersion) +
                    ", not " + describeJson(version));
    const nlohmann::json& engine = (*manifest)["engine"];
    if (!engine.is_string())
        return fail(where + "engine: expected a version, got " + describeJson(engine));
    // The match is exact: a bundle made for any other engine version, older or newer, is refused.
    if (engine.get<std::string>() != kEngineVersion)
        return fail(where + "engine: made for engine " + engine.get<std::string>().substr(0, 40) +
                    ", this game runs engine " + kEngineVersion);

    SceneBundle bundle;
    bundle.name = name;
    if (!readPaths(*manifest, "scenes", bundle.scenePaths, error) ||
        !readPaths(*manifest, "assets", bundle.assetPaths, error))
        return fail(where + error);
    if (bundle.scenePaths.size() > limits.maxScenes)
        return fail(where + "scenes: more than " + std::to_string(limits.maxScenes) + " scenes");
    // Scenes are later found by name and not by path, so "scenes/Yard.json" and "extra/Yard.json"
    // would collide as "Yard". The set catches this before mountBundle fills its map by name.
    std::set<std::string> names;
    for (size_t i = 0; i < bundle.scenePaths.size(); ++i) {
        const std::string& path = bundle.scenePaths[i];
        const std::string at = where + "scenes[" + std::to_string(i) + "]: ";
        const std::string scene = SceneBundle::sceneName(path);
        // The length test has to come first: for a shorter path the unsigned subtraction would
        // wrap and substr would throw.
        if (path.size() < 5 || path.substr(path.size() - 5) != ".json")
            return fail(at + "'" + path + "' is not a .json scene file");
        // The message spells out the limit, so it must change together with kMaxSceneName.
        if (!validSceneName(scene))
            return fail(at + "'" + scene +
                        "' is not a scene name (letters, digits, '_' and '-', at most 64)");
        if (!names.insert(scene).second) return fail(at + "a second scene named '" + scene + "'");
    }

    std::map<std::string, std::string> present;
    // Starts at 1 because member 0 is the manifest. The bytes are moved out, so members must not
    // be read for contents after this.
    for (size_t i = 1; i < members->size(); ++i)
        present.emplace((*members)[i].path, std::move((*members)[i].bytes));
    // One set covers both lists, so a path may not be both a scene and an asset. Once this loop
    // and the next have passed, the listed paths and the members are the same set, which lets
    // mountBundle fetch each scene with files.at().
    std::set<std::string> listed;
    for (const auto* list : {&bundle.scenePaths, &bundle.assetPaths})
        for (const std::string& path : *list) {
            // The manifest counts as already listed, so naming it in a list is refused with the
            // same message.
            if (path == kBundleManifest || !listed.insert(path).second)
                return fail(where + "'" + path + "' is listed twice");
            if (!present.count(path)) return fail(where + "'" + path + "' is not in the bundle");
        }
    for (const auto& [path, data] : present)
        if (!listed.count(path))
            return fail("member '" + path + "' is not listed in " + kBundleManifest);
    bundle.files = std::move(present);
    return bundle;
}

std::string bundleManifestText(const std::vector<std::string>& scenes,
                               const std::vector<std::string>& assets) {
    // The ordered type keeps the entries in the order written here, where plain json would sort
    // them by key.
    nlohmann::ordered_json m;
    m["format"] = kBundleFormat;
    m["version"] = kBundleVersion;
    m["engine"] = kEngineVersion;
    m["scenes"] = scenes;
    m["assets"] = assets;
    return m.dump(1) + "\n";
}

}  // namespace grit
