#pragma once
// A solid box for the AI scenes of tests and benchmarks: a scaled object on a layer with a unit
// box collider, which bakes into the navmesh as ground or an obstacle.
#include "engine/core/engine.h"
#include "engine/math/vec.h"
#include "engine/physics/collider.h"

namespace grit::test {

inline SceneObject& solidBox(Engine& engine, const char* name, Vec3 centre, Vec3 size, int layer) {
    SceneObject& o = engine.createObject(name);
    o.setPosition(centre);
    o.setLocalScale(size);
    o.setLayer(layer);
    o.addComponent<BoxCollider>();
    return o;
}

}  // namespace grit::test
