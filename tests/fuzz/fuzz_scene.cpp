// Feeds arbitrary bytes to the scene loader: parse, validate, and create what validated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/scene_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

// Each input gets its own engine that knows one component type, whose fields mix plain values,
// math types, references and lists. The same bytes are parsed twice, with the last flag off and
// then on, and each accepted result is instantiated in that one engine, the second beside what the
// first left. No result is checked: a refusal is a normal end, and only a crash counts.
struct Sample : grit::Component {
    int count = 0;
    float speed = 1;
    bool on = false;
    std::string label;
    grit::Vec3 offset;
    grit::Quat turn;
    grit::Color tint;
    grit::Ref<grit::SceneObject> target;
    grit::Ref<Sample> peer;
    std::vector<int> list;
    std::vector<grit::Ref<grit::SceneObject>> targets;
    static void reflect(grit::TypeBuilder<Sample>& t) {
        t.field("count", &Sample::count)
            .field("speed", &Sample::speed)
            .field("on", &Sample::on)
            .field("label", &Sample::label)
            .field("offset", &Sample::offset)
            .field("turn", &Sample::turn)
            .field("tint", &Sample::tint)
            .field("target", &Sample::target)
            .field("peer", &Sample::peer)
            .field("list", &Sample::list)
            .field("targets", &Sample::targets);
    }
};

const char* kTemplate = R"({"format": "gritline-template", "version": 1, "object":
  {"name": "T", "id": "t", "components": [{"type": "Sample", "fields": {"target": {"ref": "Child"}}}],
   "children": [{"name": "Child"}]}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Being static, this initialiser runs on the first input only; the comma expression makes the
    // call and yields the flag.
    static bool quiet = (grit::log::setConsoleEnabled(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    grit::Engine engine;
    engine.types().add<Sample>("Sample");
    // The input is also served as templates/self.json, so a scene can name itself as a template
    // and the parser has to cope with the cycle. Other unknown paths give nullopt, as a missing
    // file would.
    grit::TemplateReader reader = [&](const std::string& path) -> std::optional<std::string> {
        if (path == "templates/t.json") return std::string(kTemplate);
        if (path == "templates/self.json") return text;
        return std::nullopt;
    };
    grit::SceneParseLimits limits;
    limits.maxObjects = 2000;
    std::string error;
    auto desc = grit::parseSceneText(text, "fuzz.json", engine.types(), reader, error, false, limits);
    if (desc) {
        grit::instantiateDesc(engine, *desc);
        engine.step(1.0 / 64);
    }
    auto tmpl = grit::parseSceneText(text, "fuzz.json", engine.types(), reader, error, true, limits);
    if (tmpl) grit::instantiateDesc(engine, *tmpl);
    return 0;
}
