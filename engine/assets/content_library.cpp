// The content library: finding scenes and templates, caching their descriptions, instancing them.
#include "engine/assets/content_library.h"

#include <cstdlib>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace grit {

// Turns a scene name or template path into text, parses the text into a SceneDesc and builds
// objects from it. Scenes take two steps: the provider prepares one, which reads and parses but
// creates no objects, and the prepared scene builds them when told to. Templates go through
// templateDesc, whose cache serves both instantiate and place. Text is looked up in the added
// texts, then the mounted bundles, then the content folder, and the parser is handed that same
// lookup. The provider and the prepared scenes hold plain references to the library, so it must
// outlive them.
class ContentPreparedScene final : public PreparedScene {
public:
    ContentPreparedScene(ContentLibrary& lib, std::unique_ptr<SceneDesc> desc)
        : lib_(lib), desc_(std::move(desc)) {}
    void instantiate(Engine& engine) override {
        // Set before the objects are built, so code that runs during their creation and asks for
        // sceneSettings() gets this scene's block. A scene that is prepared but not instantiated
        // leaves the current settings alone.
        lib_.settings_ = desc_->settings;
        instantiateDesc(engine, *desc_);
    }

private:
    ContentLibrary& lib_;
    std::unique_ptr<SceneDesc> desc_;
};

class ContentSceneProvider final : public SceneProvider {
public:
    explicit ContentSceneProvider(ContentLibrary& lib) : lib_(lib) {}
    std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) override {
        return lib_.prepareScene(name, error);
    }

private:
    ContentLibrary& lib_;
};

ContentLibrary::ContentLibrary(Engine& engine, std::string contentRoot)
    : engine_(engine), root_(std::move(contentRoot)) {}

std::string ContentLibrary::resolve(const std::string& contentPath, std::string* error) const {
    return files::resolveContentPath(root_, contentPath, error);
}

std::optional<std::string> ContentLibrary::readText(const std::string& contentPath,
                                                    std::string* error,
                                                    files::FileKind kind) const {
    // The order decides who wins: an added text hides a bundle's file of the same path, and both
    // hide the folder. Neither in-memory source touches the disk or sets an error.
    auto inMemory = texts_.find(contentPath);
    if (inMemory != texts_.end()) return inMemory->second;
    if (const std::string* bundled = bundleFile(contentPath)) return *bundled;
    std::string full = resolve(contentPath, error);
    if (full.empty()) return std::nullopt;
    return files::readFile(full, kind, error);
}

TemplateReader ContentLibrary::reader() const {
    // The reader captures this library by pointer, so it must not be kept longer than the library
    // lives.
    return [this](const std::string& path) { return readText(path); };
}

void ContentLibrary::addSceneFile(const std::string& name, const std::string& absolutePath) {
    extraFiles_[name] = absolutePath;
}

void ContentLibrary::addText(const std::string& contentPath, std::string text) {
    texts_[contentPath] = std::move(text);
    // Drops the description parsed from the older text, so the next templateDesc call parses the
    // new one. Pointers that templateDesc returned earlier for this path dangle from here on.
    templates_.erase(contentPath);
}

bool ContentLibrary::hasScene(const std::string& name) const {
    if (extraFiles_.count(name) || bundleScenes_.count(name) ||
        texts_.count("scenes/" + name + ".json"))
        return true;
    return !resolve("scenes/" + name + ".json").empty();
}

std::unique_ptr<PreparedScene> ContentLibrary::prepareScene(const std::string& name,
                                                            std::string& error) {
    std::string label;
    std::optional<std::string> text;
    auto extra = extraFiles_.find(name);
    // Bundle scenes come first, then files added by name, then the folder. The first two are found
    // by key, so the name check in the last branch does not apply to them.
    if (auto bundled = bundleScenes_.find(name); bundled != bundleScenes_.end()) {
        label = bundled->second.label;
        // No null check is needed: mountBundle records a scene together with its file, and
        // unmountFiles runs only for a bundle that failed to mount.
        text = *bundleFile(bundled->second.path);
    } else if (extra != extraFiles_.end()) {
        label = extra->second;
        // The label is the file's own path here. It is read directly, since resolve() accepts only
        // paths inside the content folder.
        text = files::readFile(label, files::FileKind::Scene, &error);
    } else {
        // The name becomes part of a path below, so "a/b" or "../x" is refused before any lookup.
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            error = "bad scene name '" + name + "'";
            return nullptr;
        }
        label = "scenes/" + name + ".json";
        text = readText(label, &error, files::FileKind::Scene);
    }
    if (!text) {
        if (error.empty()) error = "no scene named '" + name + "'";
        else error = "no scene named '" + name + "' (" + error + ")";
        return nullptr;
    }
    auto desc = parseSceneText(*text, label, engine_.types(), reader(), error);
    if (!desc) return nullptr;
    return std::make_unique<ContentPreparedScene>(*this, std::move(desc));
}

// The cache owns the result, and the pointer holds until the entry is erased, as addText does for
// its path. Failures are not cached, so a template that could not be read or parsed is tried again
// on the next call.
const SceneDesc* ContentLibrary::templateDesc(const std::string& path, std::string& error) {
    auto it = templates_.find(path);
    if (it != templates_.end()) return it->second.get();
    std::optional<std::string> text = readText(path, &error);
    if (!text) {
        error = "template '" + path + "' not found";
        return nullptr;
    }
    auto desc = parseSceneText(*text, path, engine_.types(), reader(), error, true);
    if (!desc) return nullptr;
    return templates_.emplace(path, std::move(desc)).first->second.get();
}

SceneObject* ContentLibrary::instantiate(const std::string& templatePath, SceneObject* parent) {
    std::string error;
    const SceneDesc* desc = templateDesc(templatePath, error);
    if (!desc) {
        log::error("Cannot create '" + templatePath + "': " + error);
        return nullptr;
    }
    // A template may have several roots. All are created, but the caller gets just the first.
    auto roots = instantiateDesc(engine_, *desc, parent);
    return roots.empty() ? nullptr : roots.front();
}

SceneObject* ContentLibrary::instantiate(const std::string& templatePath, Vec3 position,
                                         Quat rotation, SceneObject* parent) {
    return place(templatePath, position, rotation, parent, true);
}

SceneObject* ContentLibrary::instantiateInactive(const std::string& templatePath, Vec3 position,
                                                 Quat rotation, SceneObject* parent) {
    return place(templatePath, position, rotation, parent, false);
}

SceneObject* ContentLibrary::place(const std::string& templatePath, Vec3 position, Quat rotation,
                                   SceneObject* parent, bool active) {
    std::string error;
    // Fetched before the batch opens, so the early return on failure leaves no batch unfinished.
    const SceneDesc* desc = templateDesc(templatePath, error);
    if (!desc) {
        log::error("Cannot create '" + templatePath + "': " + error);
        return nullptr;
    }
    // Place the root before its components wake, so they see their spawn pose.
    engine_.beginBatch();
    auto roots = instantiateDesc(engine_, *desc, parent);
    if (!roots.empty()) {
        roots.front()->setPositionAndRotation(position, rotation);
        // Has to happen inside the batch: after endBatch the components would already have woken.
        if (!active) roots.front()->setActive(false);
    }
    engine_.endBatch();
    return roots.empty() ? nullptr : roots.front();
}

std::string defaultContentRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("GRITLINE_CONTENT"); env && *env) return env;
    return std::string(GRITLINE_SOURCE_DIR) + "/content";
}

ContentLibrary& installContent(Engine& engine, ContentConfig config) {
    // When a library is already installed, the given config is ignored, even if it names another
    // root.
    if (ContentLibrary* existing = engine.service<ContentLibrary>()) return *existing;
    if (config.root.empty()) config.root = defaultContentRoot();
    auto lib = std::make_shared<ContentLibrary>(engine, std::move(config.root));
    ContentLibrary& ref = engine.provide<ContentLibrary>(lib);
    engine.setSceneProvider(std::make_unique<ContentSceneProvider>(ref));
    return ref;
}

}  // namespace grit
