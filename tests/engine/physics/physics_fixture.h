/*
 * Gives each test a fresh engine with a physics world installed, plus helpers that add colliders,
 * bodies and listeners in one call. SetUp fixes the step length before the world is installed; a
 * test then builds its scene, calls step and checks positions or `events`. That list is shared by
 * all logs attached through listen, so it shows the order of callbacks across objects, and tests
 * clear it between phases.
 */
#pragma once
// A small headless world for physics tests: fixed step 1/64 s, one frame = one step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "tests/support/manual_clock.h"

namespace grit::test {

/// Records the trigger and collision callbacks its object receives.
struct ContactLog : Component {
    std::vector<std::string>* out = nullptr;
    // Filled on enter alone, so its size counts new contacts; a lasting contact adds only "touch"
    // entries to the text log.
    std::vector<Collision> collisions;
    void note(const std::string& what, const Collider& other) {
        // Reads receiver, event, other: one contact between two listening objects gives both
        // "ball:hit:wall" and "wall:hit:ball".
        if (out) out->push_back(object().name() + ":" + what + ":" + other.object().name());
    }
    void onTriggerEnter(Collider& o) override { note("enter", o); }
    void onTriggerStay(Collider& o) override { note("stay", o); }
    void onTriggerExit(Collider& o) override { note("exit", o); }
    void onCollisionEnter(const Collision& c) override {
        note("hit", *c.other);
        collisions.push_back(c);
    }
    void onCollisionStay(const Collision& c) override { note("touch", *c.other); }
};

struct PhysicsTest : ::testing::Test {
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        // 1/64 is a power of two, so narrowing it to float loses nothing.
        engine.time().fixedDeltaTime = static_cast<float>(kDt);
        world = &installPhysics(engine);
    }

    /// One frame of kDt: exactly one fixed step.
    void step(int n = 1) { stepFrames(engine, n); }

    /// `pos` is the world position, or the local one under a parent.
    SceneObject& make(const std::string& name, Vec3 pos, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject(name, parent);
        o.setLocalPosition(pos);
        return o;
    }
    BoxCollider& box(SceneObject& o, Vec3 size, bool trigger = false) {
        auto& c = o.addComponent<BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        return c;
    }
    SphereCollider& sphere(SceneObject& o, float r, bool trigger = false) {
        auto& c = o.addComponent<SphereCollider>();
        c.setRadius(r);
        c.setTrigger(trigger);
        return c;
    }
    Body& body(SceneObject& o, float mass = 1, bool kinematic = false) {
        auto& b = o.addComponent<Body>();
        b.setMass(mass);
        b.setKinematic(kinematic);
        return b;
    }
    ContactLog& listen(SceneObject& o) {
        auto& l = o.addComponent<ContactLog>();
        l.out = &events;
        return l;
    }
    SceneObject& floor(float top = 0, Vec3 size = {40, 1, 40}) {
        // The centre lies half the thickness under `top`: with the defaults it is at y = -0.5 and
        // the surface at 0.
        SceneObject& f = make("floor", {0, top - size.y / 2, 0});
        box(f, size);
        return f;
    }
};

}  // namespace grit::test
