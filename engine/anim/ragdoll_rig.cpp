// Reading, validating and writing ragdoll rig assets.
#include "engine/anim/ragdoll_rig.h"

#include <cmath>
#include <set>

namespace grit {

namespace {

using nlohmann::json;

// Turns ragdoll rig JSON into checked rig assets and back. Text is parsed first, then the header,
// then each bone with its joint, and the first problem ends the reading. Failures pass through
// this function, which fills `error` with the place and reason and returns false, so checks can
// return its result directly. Optional values that are missing leave the definition's defaults in
// place, and the range checks then run on the result. The writer puts out the same layout, limited
// to the fields the shape and joint kind use.
bool fail(std::string& error, const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
}

// Rejects misspelt keys, which would otherwise go unnoticed because a missing optional key is no
// error. `j` must already be known to be an object, since key() has no meaning on other values.
bool allowedKeys(const json& j, std::initializer_list<const char*> keys, const std::string& where,
                 std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known |= it.key() == k;
        if (!known) return fail(error, where, "unknown key '" + it.key() + "'");
    }
    return true;
}

// Sizes and angles of a sane rig stay well inside this.
constexpr float kMaxValue = 1e4f;

// A missing key succeeds and leaves `out` unchanged. The type is tested before get<double>(),
// which throws on a non-number, and the limit is tested before narrowing to float.
bool number(const json& j, const char* key, float& out, const std::string& where,
            std::string& error) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > kMaxValue)
        return fail(error, where, std::string("'") + key + "' must be a number");
    out = static_cast<float>(v.get<double>());
    return true;
}

bool vec3(const json& j, const char* key, Vec3& out, const std::string& where,
          std::string& error) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    auto ok = [&](size_t i) {
        return v[i].is_number() && std::isfinite(v[i].get<double>()) &&
               std::fabs(v[i].get<double>()) <= kMaxValue;
    };
    // The array and size tests must come first, because ok() indexes the elements without a bounds
    // check.
    if (!v.is_array() || v.size() != 3 || !ok(0) || !ok(1) || !ok(2))
        return fail(error, where, std::string("'") + key + "' must be three numbers");
    out = {static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>()),
           static_cast<float>(v[2].get<double>())};
    return true;
}

// Unlike number() and vec3(), a missing key fails here. `out` is written only on success.
bool boneName(const json& j, const char* key, HumanoidBone& out, const std::string& where,
              std::string& error) {
    if (!j.contains(key) || !j[key].is_string())
        return fail(error, where, std::string("'") + key + "' must name a humanoid bone");
    auto b = humanoidBoneFromName(j[key].get<std::string>());
    if (!b) return fail(error, where, "no humanoid bone '" + j[key].get<std::string>() + "'");
    out = *b;
    return true;
}

bool readJoint(const json& j, RagdollJointDef& d, const std::string& where, std::string& error) {
    if (!j.is_object()) return fail(error, where, "must be an object");
    if (!allowedKeys(j,
                     {"kind", "axis", "secondaryAxis", "swing1", "swing2", "twist", "low", "high"},
                     where, error))
        return false;
    const std::string kind = j.contains("kind") && j["kind"].is_string() ? j["kind"] : "";
    if (kind == "coneTwist")
        d.kind = RagdollJointKind::ConeTwist;
    else if (kind == "hinge")
        d.kind = RagdollJointKind::Hinge;
    else
        return fail(error, where, "'kind' must be \"coneTwist\" or \"hinge\"");
    if (!vec3(j, "axis", d.axis, where, error) ||
        !vec3(j, "secondaryAxis", d.secondaryAxis, where, error) ||
        !number(j, "swing1", d.swing1, where, error) ||
        !number(j, "swing2", d.swing2, where, error) ||
        !number(j, "twist", d.twist, where, error) || !number(j, "low", d.low, where, error) ||
        !number(j, "high", d.high, where, error))
        return false;
    // Compares the squared length, so axes shorter than 0.0001 are refused. The axis need not be a
    // unit vector.
    if (d.axis.lengthSquared() < 1e-8f) return fail(error, where, "'axis' must not be zero");
    // Cone and hinge limits are both checked whatever the kind, so a hinge with a 'swing1' of 200
    // is refused too.
    for (float a : {d.swing1, d.swing2, d.twist})
        if (a < 0 || a > 180) return fail(error, where, "cone limits must lie in 0..180 degrees");
    // Equal limits are allowed: low -5 and high 130 pass, 0 and 0 pass, 10 and 5 fail.
    if (d.low < -180 || d.high > 180 || d.low > d.high)
        return fail(error, where, "hinge limits must run from low to high within -180..180");
    return true;
}

bool readBone(const json& j, RagdollBoneDef& d, const std::string& where, std::string& error) {
    if (!j.is_object()) return fail(error, where, "must be an object");
    if (!allowedKeys(j,
                     {"bone", "parent", "shape", "center", "size", "radius", "height", "mass",
                      "joint"},
                     where, error))
        return false;
    if (!boneName(j, "bone", d.bone, where, error)) return false;
    // Remembered here because it later decides whether a joint is required; the root rule itself
    // is enforced in parseRagdollRig(), which knows the bone's place in the list.
    d.hasParent = j.contains("parent");
    if (d.hasParent && !boneName(j, "parent", d.parent, where, error)) return false;
    const std::string shape = j.contains("shape") && j["shape"].is_string() ? j["shape"] : "";
    if (shape == "box")
        d.shape = RagdollShape::Box;
    else if (shape == "capsule")
        d.shape = RagdollShape::Capsule;
    else if (shape == "sphere")
        d.shape = RagdollShape::Sphere;
    else
        return fail(error, where, "'shape' must be \"box\", \"capsule\" or \"sphere\"");
    if (!vec3(j, "center", d.center, where, error) || !vec3(j, "size", d.size, where, error) ||
        !number(j, "radius", d.radius, where, error) ||
        !number(j, "height", d.height, where, error) || !number(j, "mass", d.mass, where, error))
        return false;
    if (d.mass <= 0) return fail(error, where, "'mass' must be positive");
    // Only the measures the chosen shape uses are required: boxes need a positive size on each
    // axis, capsules and spheres a positive radius.
    if (d.shape == RagdollShape::Box && (d.size.x <= 0 || d.size.y <= 0 || d.size.z <= 0))
        return fail(error, where, "a box needs a positive 'size'");
    if (d.shape != RagdollShape::Box && d.radius <= 0)
        return fail(error, where, "'radius' must be positive");
    // The height includes both round ends, so a radius of 0.1 needs at least 0.2; at exactly 0.2
    // no straight part is left.
    if (d.shape == RagdollShape::Capsule && d.height < 2 * d.radius)
        return fail(error, where, "a capsule's 'height' takes both caps (at least twice its radius)");
    // Catches both mistakes at once, a parent without a joint and a joint without a parent, so
    // j["joint"] below is known to exist.
    if (d.hasParent != j.contains("joint"))
        return fail(error, where, "a bone with a parent needs a 'joint', the root none");
    if (d.hasParent && !readJoint(j["joint"], d.joint, where + ".joint", error)) return false;
    return true;
}

json vecJson(Vec3 v) {
    // Rounds to four decimals in double, so 0.1f is written as 0.1 and not 0.10000000149. Adding
    // 0.0 turns a negative zero, as rounding -0.00001 gives, into a plain zero.
    auto r = [](float x) { return std::round(static_cast<double>(x) * 10000.0) / 10000.0 + 0.0; };
    return {r(v.x), r(v.y), r(v.z)};
}

double rounded(float v) {
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0 + 0.0;
}

}  // namespace

// Linear search. The pointer refers into `bones` and becomes invalid when that vector grows or is
// destroyed; null means the rig has no such bone.
const RagdollBoneDef* RagdollRigAsset::find(HumanoidBone b) const {
    for (const RagdollBoneDef& d : bones)
        if (d.bone == b) return &d;
    return nullptr;
}

// Returns a complete rig or null with `error` set; a partly read rig is dropped. On success
// `error` is not touched, so callers should test the pointer.
std::shared_ptr<RagdollRigAsset> parseRagdollRig(const json& j, const std::string& asset,
                                                 std::string& error) {
    auto rig = std::make_shared<RagdollRigAsset>();
    rig->asset = asset;
    if (!j.is_object() || j.value("format", "") != "gritline-ragdoll") {
        fail(error, asset, "not a ragdoll rig (format \"gritline-ragdoll\")");
        return nullptr;
    }
    if (!allowedKeys(j, {"format", "version", "layer", "bones"}, asset, error)) return nullptr;
    // The version may be left out, but if it is there it must be 1.
    if (j.contains("version") && j["version"] != 1) {
        fail(error, asset, "unknown version");
        return nullptr;
    }
    if (j.contains("layer")) {
        if (!j["layer"].is_number_integer() || j["layer"].get<int>() < 0 ||
            j["layer"].get<int>() > 31) {
            fail(error, asset, "'layer' must be 0..31");
            return nullptr;
        }
        rig->layer = j["layer"].get<int>();
    }
    if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty()) {
        fail(error, asset, "'bones' must be a non-empty list");
        return nullptr;
    }
    // Bones accepted so far. It serves both to refuse duplicates and to make sure a parent comes
    // earlier in the list.
    std::set<HumanoidBone> seen;
    for (size_t i = 0; i < j["bones"].size(); ++i) {
        RagdollBoneDef d;
        std::string where = asset + ": bones[" + std::to_string(i) + "]";
        if (!readBone(j["bones"][i], d, where, error)) return nullptr;
        where += " (" + std::string(humanoidBoneName(d.bone)) + ")";
        if (seen.count(d.bone)) {
            fail(error, where, "bone listed twice");
            return nullptr;
        }
        // Together with the next check this gives the rig exactly one root, at index 0.
        if (i == 0 && d.hasParent) {
            fail(error, where, "the first bone is the rig's root and has no parent");
            return nullptr;
        }
        if (i > 0 && !d.hasParent) {
            fail(error, where, "only the first bone may go without a parent");
            return nullptr;
        }
        // Since the bone itself is inserted only further down, this also refuses a bone that names
        // itself as parent. The result is a tree without cycles whose bones can be handled front
        // to back.
        if (d.hasParent && !seen.count(d.parent)) {
            fail(error, where,
                 "parent '" + std::string(humanoidBoneName(d.parent)) +
                     "' must be listed before it");
            return nullptr;
        }
        seen.insert(d.bone);
        rig->bones.push_back(d);
    }
    return rig;
}

std::shared_ptr<RagdollRigAsset> parseRagdollRigText(const std::string& text,
                                                     const std::string& asset,
                                                     std::string& error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is reported like other errors.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        fail(error, asset, "not valid JSON");
        return nullptr;
    }
    return parseRagdollRig(j, asset, error);
}

// Keeps the order of the bones, and with it the parent-before-child rule the reader insists on.
json ragdollRigToJson(const RagdollRigAsset& rig) {
    json bones = json::array();
    for (const RagdollBoneDef& d : rig.bones) {
        json b = {{"bone", humanoidBoneName(d.bone)}};
        // The root gets neither 'parent' nor 'joint', matching the reader's demand that the two
        // appear together.
        if (d.hasParent) b["parent"] = humanoidBoneName(d.parent);
        b["shape"] = d.shape == RagdollShape::Box       ? "box"
                     : d.shape == RagdollShape::Capsule ? "capsule"
                                                        : "sphere";
        b["center"] = vecJson(d.center);
        // Measures the shape does not use are left out, so a radius stored on a box is lost on a
        // round trip.
        if (d.shape == RagdollShape::Box)
            b["size"] = vecJson(d.size);
        else
            b["radius"] = rounded(d.radius);
        if (d.shape == RagdollShape::Capsule) b["height"] = rounded(d.height);
        b["mass"] = rounded(d.mass);
        if (d.hasParent) {
            const RagdollJointDef& jd = d.joint;
            json jj = {{"kind", jd.kind == RagdollJointKind::Hinge ? "hinge" : "coneTwist"},
                       {"axis", vecJson(jd.axis)},
                       {"secondaryAxis", vecJson(jd.secondaryAxis)}};
            // Only the limits of the joint's own kind are written; the others return to their
            // defaults when the rig is read again.
            if (jd.kind == RagdollJointKind::Hinge) {
                jj["low"] = rounded(jd.low);
                jj["high"] = rounded(jd.high);
            } else {
                jj["swing1"] = rounded(jd.swing1);
                jj["swing2"] = rounded(jd.swing2);
                jj["twist"] = rounded(jd.twist);
            }
            b["joint"] = jj;
        }
        bones.push_back(b);
    }
    // The format name and version must stay equal to what parseRagdollRig() accepts, or saved rigs
    // could not be loaded.
    return {{"format", "gritline-ragdoll"}, {"version", 1}, {"layer", rig.layer}, {"bones", bones}};
}

}  // namespace grit
