/*
 * Swaps the body's colours and the object's tag between two looks, with state telling which one is
 * on. disappear saves the tag and the colours before it overwrites them, and appear writes them
 * back. The two must alternate, because a second disappear in a row would save the ghost colour
 * and "Untagged" as the originals; Toggle keeps that order by choosing from state.
 */
#include "game/ai/demo/turn_invisible.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void TurnInvisible::onFirstFrame() {
    if (invisibleOnStart) disappear();
}

void TurnInvisible::onFrame() {
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (in && in->keyDown(grit::input::Key::Space)) Toggle();
}

void TurnInvisible::Toggle() {
    if (state)
        appear();
    else
        disappear();
}

std::vector<grit::render::MeshRenderer*> TurnInvisible::renderers() const {
    std::vector<grit::render::MeshRenderer*> out;
    if (grit::SceneObject* b = body.get()) b->getComponentsInChildren(out, true);
    return out;
}

void TurnInvisible::disappear() {
    state = true;
    defaultTag = object().tag();
    defaultMat.clear();
    for (grit::render::MeshRenderer* r : renderers()) {
        defaultMat.push_back(r->color);
        r->color = invisibleMat;
    }
    // Agents match their targets by tag: untagged, the character is nobody's target.
    object().setTag("Untagged");
    if (grit::AudioSource* s = invisibleAudio.get(); s && !s->isPlaying()) s->play();
}

void TurnInvisible::appear() {
    state = false;
    const std::vector<grit::render::MeshRenderer*> rs = renderers();
    // Colours are matched by index, so the renderers must come back in the order they were saved
    // in. The second bound keeps the loop inside the saved list if renderers have been added
    // since.
    for (size_t i = 0; i < rs.size() && i < defaultMat.size(); ++i)
        rs[i]->color = defaultMat[i];
    object().setTag(defaultTag);
    if (grit::AudioSource* s = returnAudio.get(); s && !s->isPlaying()) s->play();
}

}  // namespace game
