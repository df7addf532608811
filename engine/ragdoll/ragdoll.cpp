// The ragdoll component: the rig checked against the skeleton before anything is built, the
// bone bodies, colliders and joints made from it, and the switch between animated and limp.
#include "engine/ragdoll/ragdoll.h"

#include <algorithm>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/ragdoll_rig.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"

namespace grit {

namespace {

SceneObject* mappedBone(SceneObject& root, HumanoidBone b) {
    HumanoidMap* map = root.getComponent<HumanoidMap>();
    return map ? map->bone(b) : nullptr;
}

}  // namespace

void Ragdoll::onCreated() {
    if (!rig.empty()) build();
}

bool Ragdoll::build() {
    if (built_) return true;
    if (failed_) return false;
    failed_ = true;
    auto refuse = [&](const std::string& why) {
        log::error("Ragdoll on '" + object().path() + "': " + why + "; no ragdoll built");
        return false;
    };
    AnimationSystem* anim = engine().system<AnimationSystem>();
    if (!anim) return refuse("the animation system is not installed (it reads the rig)");
    std::string error;
    std::shared_ptr<const RagdollRigAsset> asset = anim->library().ragdollRig(rig, error);
    if (!asset) return refuse(error);
    std::string why;
    if (!fits(*asset, why)) return refuse("rig '" + rig + "': " + why);
    buildFrom(*asset);
    failed_ = false;
    built_ = true;
    return true;
}

// Everything is checked before the first body is made, so a rig that does not fit leaves the
// character as it was.
bool Ragdoll::fits(const RagdollRigAsset& asset, std::string& why) {
    SceneObject& root = object();
    if (!root.getComponent<HumanoidMap>()) {
        why = "the object has no HumanoidMap";
        return false;
    }
    for (const RagdollBoneDef& d : asset.bones) {
        const std::string name = humanoidBoneName(d.bone);
        SceneObject* bone = mappedBone(root, d.bone);
        if (!bone) {
            why = "bone '" + name + "' is not in the skeleton's humanoid map";
            return false;
        }
        if (bone->getComponent<Body>() || bone->getComponent<Collider>()) {
            why = "bone '" + name + "' already carries a body or collider";
            return false;
        }
        if (!d.hasParent) continue;
        SceneObject* parent = mappedBone(root, d.parent);
        const std::string parentName = humanoidBoneName(d.parent);
        if (!parent || !bone->isChildOf(*parent)) {
            why = "bone '" + name + "' does not hang below '" + parentName + "' in the skeleton";
            return false;
        }
        // No other rig bone may sit between the two: its body would carry this one.
        for (SceneObject* o = bone->parent(); o && o != parent; o = o->parent())
            for (const RagdollBoneDef& other : asset.bones)
                if (mappedBone(root, other.bone) == o) {
                    why = "bone '" + name + "' hangs from '" + parentName + "' past '" +
                          humanoidBoneName(other.bone) + "'";
                    return false;
                }
    }
    return true;
}

void Ragdoll::buildFrom(const RagdollRigAsset& asset) {
    SceneObject& root = object();
    for (const RagdollBoneDef& d : asset.bones) {
        SceneObject& bone = *mappedBone(root, d.bone);
        bone.setLayer(asset.layer);
        Collider* collider = nullptr;
        switch (d.shape) {
            case RagdollShape::Box: {
                auto& c = bone.addComponent<BoxCollider>();
                c.setSize(d.size);
                collider = &c;
                break;
            }
            case RagdollShape::Capsule: {
                auto& c = bone.addComponent<CapsuleCollider>();
                c.setRadius(d.radius);
                c.setHeight(d.height);
                collider = &c;
                break;
            }
            case RagdollShape::Sphere: {
                auto& c = bone.addComponent<SphereCollider>();
                c.setRadius(d.radius);
                collider = &c;
                break;
            }
        }
        collider->setCenter(d.center);
        collider->setEnabled(false);
        colliders_.push_back(collider);

        auto& body = bone.addComponent<Body>();
        body.setMass(d.mass);
        body.setKinematic(false);
        // Limbs hit the ground fast after a fall: swept, they meet it instead of sinking in.
        body.setContinuousCollision(true);
        // The limbs overlap the body at rest and the joint limits keep them apart in a fall;
        // touching each other they would only push the joints out of their limits.
        body.setCollisionGroup(static_cast<uint32_t>(id() % 0xFFFFFFFFu) + 1);
        body.setEnabled(false);
        bodies_.push_back(&body);
        bodyBones_.push_back(d.bone);

        if (!d.hasParent) continue;
        SceneObject& parent = *mappedBone(root, d.parent);
        Joint* joint = nullptr;
        if (d.joint.kind == RagdollJointKind::Hinge) {
            auto& h = bone.addComponent<HingeJoint>();
            h.setLimits(d.joint.low, d.joint.high);
            joint = &h;
        } else {
            auto& c = bone.addComponent<ConeTwistJoint>();
            c.setLimits(d.joint.swing1, d.joint.swing2, d.joint.twist);
            joint = &c;
        }
        joint->axis = d.joint.axis;
        joint->secondaryAxis = d.joint.secondaryAxis;
        joint->connectedBody = bodyOf(d.parent);
        // The skeleton stands in its rest pose now: that pose is every joint's zero.
        joint->autoConfigureConnected = false;
        joint->connectedAnchor = parent.worldPose().inverseTransformPoint(bone.position());
        joint->connectedRotation = (parent.rotation().inverse() * bone.rotation()).normalized();
        joint->recapture();
        // Off with the bodies: an animated character's joints are not waiting in the world.
        joint->setEnabled(false);
        joints_.push_back(joint);
    }
}

void Ragdoll::setSimulated(bool on, Vec3 velocity) {
    if (!built_ && (!on || !build())) return;
    simulated_ = on;
    if (Animator* a = object().getComponent<Animator>()) a->setEnabled(!on);
    for (const Ref<Component>& c : colliders_)
        if (Component* col = c.get()) col->setEnabled(on);
    for (const Ref<Component>& j : joints_)
        if (Component* joint = j.get()) joint->setEnabled(on);
    for (const Ref<Body>& r : bodies_) {
        Body* b = r.get();
        if (!b) continue;
        b->setEnabled(on);
        if (on) {
            b->setVelocity(velocity);
            b->setAngularVelocity({});
        }
    }
}

void Ragdoll::addImpulse(Vec3 impulse) {
    float total = 0;
    for (const Ref<Body>& r : bodies_)
        if (const Body* b = r.get()) total += b->mass();
    if (total <= 0) return;
    for (const Ref<Body>& r : bodies_)
        if (Body* b = r.get()) b->addForce(impulse * (b->mass() / total), ForceMode::Impulse);
}

void Ragdoll::setAngularDrag(float drag) {
    for (const Ref<Body>& r : bodies_)
        if (Body* b = r.get()) b->setAngularDrag(drag);
}

Body* Ragdoll::bodyOf(HumanoidBone bone) const {
    for (size_t i = 0; i < bodyBones_.size(); ++i)
        if (bodyBones_[i] == bone) return bodies_[i].get();
    return nullptr;
}

SceneObject* Ragdoll::rootBone() const {
    const Body* b = bodies_.empty() ? nullptr : bodies_.front().get();
    return b ? &b->object() : nullptr;
}

void registerRagdollTypes(TypeRegistry& types) {
    if (types.find("Ragdoll")) return;
    types.add<Ragdoll>("Ragdoll");
}

}  // namespace grit
