#pragma once
// The game's content folder: scenes by name, templates by path, cached descriptions.
// Installed as an engine service; it is also the engine's scene provider.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/scene_bundle.h"
#include "engine/assets/scene_file.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"

namespace grit {

class ContentLibrary {
public:
    ContentLibrary(Engine& engine, std::string contentRoot);

    const std::string& root() const { return root_; }
    /// Absolute path of an existing content file (links followed); empty, with `error` set, for
    /// a missing file or a path that leaves the folder (files::resolveContentPath).
    std::string resolve(const std::string& contentPath, std::string* error = nullptr) const;
    /// A content file's text through the bounded reader (texts added in memory first).
    std::optional<std::string> readText(const std::string& contentPath,
                                        std::string* error = nullptr,
                                        files::FileKind kind = files::FileKind::Template) const;

    /// A scene file from outside the content folder (a downloaded bundle), by name.
    void addSceneFile(const std::string& name, const std::string& absolutePath);
    /// A content file held in memory, shadowing the folder (tests, generated content).
    void addText(const std::string& contentPath, std::string text);
    /// A scene given as JSON text.
    void addSceneText(const std::string& name, std::string json) {
        addText("scenes/" + name + ".json", std::move(json));
    }
    bool hasScene(const std::string& name) const;

    /// Adds a downloaded bundle's scenes and files, once none of them would replace a scene or
    /// a file of the game and every scene validates as a shipped one does. All or nothing:
    /// false, with `error` naming the member and the fault, leaves the library as it was.
    bool mountBundle(std::shared_ptr<const SceneBundle> bundle, std::string& error);
    /// A content file held in memory (added text, a mounted bundle's file), or null.
    const std::string* memoryFile(const std::string& contentPath) const;
    /// The scene came from a mounted bundle.
    bool isBundleScene(const std::string& name) const { return bundleScenes_.count(name) != 0; }
    /// The bundles mounted so far, in order.
    const std::vector<std::shared_ptr<const SceneBundle>>& bundles() const { return bundles_; }

    std::unique_ptr<PreparedScene> prepareScene(const std::string& name, std::string& error);
    /// Validated template description, parsed once and cached.
    const SceneDesc* templateDesc(const std::string& path, std::string& error);
    /// Creates a template instance now (hooks run before this returns). Null on error (logged).
    SceneObject* instantiate(const std::string& templatePath, SceneObject* parent = nullptr);
    SceneObject* instantiate(const std::string& templatePath, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    /// The same with the root switched off: no hook runs until it is first switched on.
    SceneObject* instantiateInactive(const std::string& templatePath, Vec3 position, Quat rotation,
                                     SceneObject* parent = nullptr);
    /// Settings block of the scene loaded last.
    const nlohmann::json& sceneSettings() const { return settings_; }

private:
    friend class ContentPreparedScene;
    TemplateReader reader() const;
    /// A mounted bundle's file, or null.
    const std::string* bundleFile(const std::string& contentPath) const;
    void unmountFiles(const SceneBundle& bundle);
    SceneObject* place(const std::string& templatePath, Vec3 position, Quat rotation,
                       SceneObject* parent, bool active);

    Engine& engine_;
    std::string root_;
    std::map<std::string, std::string> extraFiles_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::unique_ptr<SceneDesc>> templates_;
    std::vector<std::shared_ptr<const SceneBundle>> bundles_;
    std::map<std::string, const std::string*> bundleFiles_;
    struct BundleScene {
        std::string path;   // the scene's file in its bundle
        std::string label;  // "<bundle>: <path>", for messages
    };
    std::map<std::string, BundleScene> bundleScenes_;
    nlohmann::json settings_ = nlohmann::json::object();
};

/// The content folder: GRITLINE_CONTENT, else the source tree's content/ folder.
std::string defaultContentRoot();

struct ContentConfig {
    /// The content folder; empty: defaultContentRoot().
    std::string root;
};

/// Provides a ContentLibrary service and makes it the engine's scene provider (once; later calls
/// return the same library).
ContentLibrary& installContent(Engine& engine, ContentConfig config = {});

}  // namespace grit
