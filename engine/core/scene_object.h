#pragma once
// An entity of the scene: name, tag, layer, active flag, hierarchy, transform, components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace grit {

class SceneObject : public HandleTarget {
  public:
    ~SceneObject() override;

    Engine& engine() const { return *engine_; }
    uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    /// Layers are 0..31; other values are clamped.
    void setLayer(int l);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    /// Destroy requested; the object still exists until the end of the step or frame.
    bool destroyPending() const { return destroyPending_; }
    /// Keeps this object (as a root) alive across scene loads.
    void keepAcrossLoads();
    bool keptAcrossLoads() const { return keepAcrossLoads_; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    /// Re-parents; with `keepWorldPose` the world pose stays as it was.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    SceneObject* root();
    /// Child by "a/b/c" path of names, including inactive ones.
    SceneObject* findChild(std::string_view path) const;
    bool isChildOf(const SceneObject& ancestor) const;
    /// This object is `other`, or one of the two is below the other.
    bool isRelatedTo(const SceneObject& other) const {
        return this == &other || isChildOf(other) || other.isChildOf(*this);
    }
    /// Names from the root down, joined by '/'.
    std::string path() const;

    // Transform.
    const Pose& localPose() const { return local_; }
    Vec3 localPosition() const { return local_.position; }
    Quat localRotation() const { return local_.rotation; }
    Vec3 localScale() const { return local_.scale; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    const Pose& worldPose() const;
    Vec3 position() const { return worldPose().position; }
    Quat rotation() const { return worldPose().rotation; }
    Vec3 lossyScale() const { return worldPose().scale; }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 transformPoint(Vec3 p) const { return worldPose().transformPoint(p); }
    Vec3 inverseTransformPoint(Vec3 p) const { return worldPose().inverseTransformPoint(p); }
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }
    void translate(Vec3 delta) { setPosition(position() + delta); }
    /// Rotates by Euler degrees about the object's own axes.
    void rotateLocal(Vec3 eulerDegrees);
    void lookAt(Vec3 target, Vec3 up = Vec3::up());
    /// Bumped on every pose change of this object or an ancestor (physics reads it).
    uint32_t poseVersion() const { return poseVersion_; }

    // Components.
    template <class T>
    T& addComponent();
    /// Adds a component of a registered type (scene loading).
    Component& addComponent(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const;
    template <class T>
    void getComponents(std::vector<T*>& out) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

  private:
    friend class Engine;
    friend class DrawnPoses;
    SceneObject() = default;
    /// Lets the drawn poses keep where a body was before a fixed step moves it.
    void beforePoseChange();
    Component& attach(std::unique_ptr<Component> c, const TypeInfo& type);
    void markPoseDirty();
    void updateActiveInHierarchy(bool parentActive);

    Engine* engine_ = nullptr;
    uint64_t id_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool keepAcrossLoads_ = false;
    bool inScene_ = false;  // created hooks allowed (false while a batch is being built)
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Pose local_;
    mutable Pose world_;
    mutable bool worldDirty_ = true;
    uint32_t poseVersion_ = 0;
    // Set by DrawnPoses: the fixed step that last marked this object, and its record there
    // (-1: drawn where it is).
    uint32_t drawnStep_ = 0;
    int32_t drawnSlot_ = -1;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace grit
