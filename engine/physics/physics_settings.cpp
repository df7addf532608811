// Reading the layer names, collision matrix and gravity from content/physics.json.
#include "engine/physics/physics_settings.h"

#include <cmath>
#include <optional>

#include "engine/core/files.h"
#include "engine/core/json_read.h"

namespace grit {

// parse() also starts from these defaults, so a key the file leaves out falls back to the value
// set here or in the header, not to the one currently in use.
PhysicsSettings::PhysicsSettings() {
    layerNames[0] = "Default";
    collisionMatrix.fill(0xFFFFFFFFu);
}

// Messages from parse() name only the faulty key, so the path is put in front here. A JSON
// exception thrown inside parse() ends the same way as a failed check: false, with `error` filled.
bool PhysicsSettings::loadFile(const std::string& path, std::string& error) {
    std::optional<std::string> text = files::readFile(path, files::FileKind::Settings, &error);
    if (!text) return false;
    std::optional<nlohmann::json> j = parseJsonBounded(*text, path, error);
    if (!j) return false;
    try {
        if (!parse(*j, error)) {
            error = path + ": " + error;
            return false;
        }
    } catch (const nlohmann::json::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

// Everything is read into `out` and copied to *this after the last check, so a rejected document
// changes nothing. Layers come before the matrix because its rows refer to layers by name.
bool PhysicsSettings::parse(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object";
        return false;
    }
    PhysicsSettings out;
    // Drops "Default" so the file can give that name to any number. A document that does not name
    // layer 0 leaves it unnamed.
    out.layerNames.fill({});
    if (j.contains("gravity")) {
        const auto& g = j["gravity"];
        if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() ||
            !g[2].is_number()) {
            error = "gravity: expected [x, y, z]";
            return false;
        }
        out.gravity = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>()};
        // A valid JSON number can still be too large for a float: 1e39 turns into infinity and is
        // caught here.
        if (!out.gravity.isFinite()) {
            error = "gravity: not finite";
            return false;
        }
    }
    if (j.contains("queriesHitTriggers")) {
        if (!j["queriesHitTriggers"].is_boolean()) {
            error = "queriesHitTriggers: expected bool";
            return false;
        }
        out.queriesHitTriggers = j["queriesHitTriggers"].get<bool>();
    }
    if (j.contains("layers")) {
        const auto& layers = j["layers"];
        if (!layers.is_object()) {
            error = "layers: expected an object of \"number\": \"name\"";
            return false;
        }
        for (auto it = layers.begin(); it != layers.end(); ++it) {
            int index = -1;
            try {
                size_t used = 0;
                index = std::stoi(it.key(), &used);
                // stoi stops at the first character it cannot use: "3x" gives 3 with used = 1 of 2
                // characters, so the key is refused. Keys with no digits or too large a number
                // throw instead.
                if (used != it.key().size()) index = -1;
            } catch (...) {
                index = -1;
            }
            if (index < 0 || index > 31) {
                error = "layers: '" + it.key() + "' is not a layer number 0..31";
                return false;
            }
            if (!it.value().is_string() || it.value().get<std::string>().empty()) {
                error = "layers: layer " + it.key() + " needs a name";
                return false;
            }
            std::string name = it.value().get<std::string>();
            // The matrix finds layers by name, and layer() returns the first match, so a repeated
            // name would hide the higher layer.
            if (out.layer(name) >= 0) {
                error = "layers: name '" + name + "' used twice";
                return false;
            }
            out.layerNames[index] = name;
        }
    }
    if (j.contains("matrix")) {
        const auto& rows = j["matrix"];
        if (!rows.is_object()) {
            error = "matrix: expected an object of \"layer\": [layers it collides with]";
            return false;
        }
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            int a = out.layer(it.key());
            if (a < 0) {
                error = "matrix: unknown layer '" + it.key() + "'";
                return false;
            }
            if (!it.value().is_array()) {
                error = "matrix: row '" + it.key() + "' must be a list of layer names";
                return false;
            }
            // A listed row replaces the all-ones default. With only layers 0 "A" and 1 "B" named,
            // "A": ["B"] sets bit 1 and the unnamed bits 2 to 31, giving 0xFFFFFFFE; A no longer
            // collides with itself.
            uint32_t row = 0;
            for (const auto& n : it.value()) {
                int b = n.is_string() ? out.layer(n.get<std::string>()) : -1;
                if (b < 0) {
                    error = "matrix: row '" + it.key() + "' names an unknown layer " + n.dump();
                    return false;
                }
                row |= 1u << b;
            }
            // Unnamed layers keep colliding with everything.
            for (int b = 0; b < 32; ++b)
                if (out.layerNames[b].empty()) row |= 1u << b;
            out.collisionMatrix[a] = row;
        }
        // A row missing from the file still has every bit set, so "A": [] alone fails against B's
        // default row. To part two layers, both need a row that leaves the other out.
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b)
                if (out.collides(a, b) != out.collides(b, a)) {
                    error = "matrix: '" + out.layerNames[a] + "' and '" + out.layerNames[b] +
                            "' disagree about colliding";
                    return false;
                }
    }
    *this = out;
    return true;
}

int PhysicsSettings::layer(std::string_view name) const {
    // Unused layers hold empty names, so without this check an empty name would match the first
    // unused one.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layerNames[i] == name) return i;
    return -1;
}

uint32_t PhysicsSettings::mask(std::initializer_list<std::string_view> names) const {
    uint32_t m = 0;
    for (std::string_view n : names) {
        // layer() gives −1 for an unknown name, which must not reach the shift. Repeated names set
        // the same bit again: layers 0 and 3 give 1 | 8 = 9 however often they are listed.
        int l = layer(n);
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

bool PhysicsSettings::collides(int a, int b) const {
    // The range check comes first because an index past 31 would overrun the array and a shift by
    // 32 or more is undefined.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (collisionMatrix[a] >> b) & 1u;
}

void PhysicsSettings::setCollides(int a, int b, bool on) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (on) {
        // Both rows change together to keep the matrix symmetric; parse() refuses one that is not.
        // With a == b the two lines touch the same bit.
        collisionMatrix[a] |= 1u << b;
        collisionMatrix[b] |= 1u << a;
    } else {
        collisionMatrix[a] &= ~(1u << b);
        collisionMatrix[b] &= ~(1u << a);
    }
}

}  // namespace grit
