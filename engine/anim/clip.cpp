// Reading, validating and sampling animation clips.
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/json_read.h"
#include "engine/math/scalar.h"

namespace grit {

namespace {

// Index of the key at or before t, and the blend factor to the next one.
template <class Times>
size_t locate(const Times& times, float t, float& frac) {
    // Up to the first key, from the last key on, and with fewer than two keys, frac stays 0, so
    // callers need no next key there. With keys at 0, 0.5 and 2, t = 1.25 gives index 1 and frac
    // 0.5.
    frac = 0;
    if (times.size() < 2 || t <= times.front()) return 0;
    if (t >= times.back()) return times.size() - 1;
    auto it = std::upper_bound(times.begin(), times.end(), t);
    size_t i = static_cast<size_t>(it - times.begin()) - 1;
    float span = times[i + 1] - times[i];
    frac = span > 0 ? (t - times[i]) / span : 0;
    return i;
}

// Decimal rounding in double, so the file shows 2.3 and not 2.299999952316284.
double roundTo(float v, double scale) {
    // Adding 0.0 turns a negative zero into a plain one: -0.00001 at scale 10000 rounds to -0,
    // which would otherwise be written with its sign.
    return std::round(static_cast<double>(v) * scale) / scale + 0.0;
}

// Returns false so that a reader can store the message and give up in one return statement.
bool fail(std::string& error, const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
}

// A text entry; `fallback` when absent, "" when present but not text (callers then fail).
std::string textOr(const nlohmann::json& j, const char* key, const std::string& fallback) {
    if (!j.contains(key)) return fallback;
    return j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Takes integers and decimals alike, but no infinity or NaN, which would spread through later
// blends. `out` keeps its old value on failure.
bool readNumber(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    out = static_cast<float>(d);
    return true;
}

// Positions and angles of a sane clip stay well inside this; larger ones are damage.
constexpr float kMaxMagnitude = 1e5f;

// On failure `out` may already hold some of the numbers, so callers must drop it.
bool readVec3(const nlohmann::json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    if (!readNumber(j[0], out.x) || !readNumber(j[1], out.y) || !readNumber(j[2], out.z))
        return false;
    return std::fabs(out.x) <= kMaxMagnitude && std::fabs(out.y) <= kMaxMagnitude &&
           std::fabs(out.z) <= kMaxMagnitude;
}

// Key times are in seconds. They must rise strictly, because locate finds its key by binary search
// and divides by the gap between neighbours.
bool readTimes(const nlohmann::json& j, float length, std::vector<float>& out,
               const std::string& where, std::string& error) {
    if (!j.is_array() || j.empty()) return fail(error, where, "'times' must be a non-empty list");
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        float t;
        if (!readNumber(j[i], t))
            return fail(error, where, "times[" + std::to_string(i) + "] is not a number");
        // The small margin lets a key at the clip's end survive decimal rounding: with a length of
        // 1, a time of 1.00005 passes and 1.001 fails.
        if (t < -1e-4f || t > length + 1e-4f)
            return fail(error, where, "time " + std::to_string(t) + " lies outside the clip");
        if (!out.empty() && t <= out.back()) return fail(error, where, "times must increase");
        out.push_back(t);
    }
    return true;
}

// The entry's key names the kind of argument, as in "int": 3. With no such key, `arg` is left as
// it came in and the read still succeeds.
bool readArg(const nlohmann::json& e, CallArg& arg, const std::string& where, std::string& error) {
    int given = 0;
    if (e.contains("bool")) {
        if (!e["bool"].is_boolean()) return fail(error, where, "'bool' must be true or false");
        arg = CallArg::ofBool(e["bool"].get<bool>());
        ++given;
    }
    if (e.contains("int")) {
        // A number written with a decimal point, even 2.0, is refused here and belongs under
        // 'float'.
        if (!e["int"].is_number_integer()) return fail(error, where, "'int' must be an integer");
        arg = CallArg::ofInt(e["int"].get<int>());
        ++given;
    }
    if (e.contains("float")) {
        float f;
        if (!readNumber(e["float"], f)) return fail(error, where, "'float' must be a number");
        arg = CallArg::ofFloat(f);
        ++given;
    }
    if (e.contains("string")) {
        if (!e["string"].is_string()) return fail(error, where, "'string' must be text");
        arg = CallArg::ofString(e["string"].get<std::string>());
        ++given;
    }
    // The kinds are counted rather than returned at the first match, so an event with both 'int'
    // and 'float' is refused instead of one silently winning.
    if (given > 1) return fail(error, where, "an event takes at most one argument");
    return true;
}

}  // namespace

Quat RotationTrack::sample(float t) const {
    if (values.empty()) return {};
    float f;
    size_t i = locate(times, t, f);
    // At the last key locate gives f = 0, so this returns before the key after it would be read.
    if (f <= 0 || i + 1 >= values.size()) return values[i];
    // Keys are unit and close together: a normalised lerp is within a hair of slerp and
    // much cheaper (this runs for every bone of every clip of every character).
    const Quat& a = values[i];
    Quat b = values[i + 1];
    // q and -q are the same rotation. Negating b when the dot product is negative makes the blend
    // take the shorter way round and keeps the sum well away from zero length.
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
           a.w + (b.w - a.w) * f};
    float len = std::sqrt(dot(q, q));
    // After the sign flip, two unit keys cannot blend to a length below about 0.71, so this guards
    // the division against keys that are not unit.
    if (len < 1e-6f) return slerp(a, b, f);
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Vec3 VectorTrack::sample(float t) const {
    if (values.empty()) return {};
    float f;
    size_t i = locate(times, t, f);
    if (f <= 0 || i + 1 >= values.size()) return values[i];
    // No clamp is needed, since locate keeps f between 0 and 1.
    return lerpUnclamped(values[i], values[i + 1], f);
}

float FloatTrack::sample(float t) const {
    if (values.empty()) return 0;
    float f;
    size_t i = locate(times, t, f);
    if (f <= 0 || i + 1 >= values.size()) return values[i];
    return lerpUnclamped(values[i], values[i + 1], f);
}

// trackOf gives a bone's place in `rotations`, or a negative number when the clip does not animate
// it. Such a bone reads as a default Quat, so a caller that wants to leave it alone must check
// trackOf itself.
Quat Clip::boneAt(HumanoidBone bone, float seconds) const {
    int i = trackOf[static_cast<size_t>(bone)];
    return i < 0 ? Quat{} : rotations[static_cast<size_t>(i)].second.sample(seconds);
}

// In a looping clip of 2 seconds, 2.25 gives 0.5 s and -0.25 gives 1.5 s, while exactly 1 wraps to
// 0. Without looping, 1 and beyond stay at the full length.
float Clip::secondsAt(float normalized) const {
    if (loop) {
        float f = normalized - std::floor(normalized);
        return f * length;
    }
    return clamp01(normalized) * length;
}

// This is the place within the current pass only, so in a looping clip it starts again at each
// wrap. rootMotion adds up the travel across passes.
Vec3 Clip::rootPositionAt(float normalized) const {
    return hasRoot ? rootPosition.sample(secondsAt(normalized)) : Vec3{};
}

// Yaw is optional even when the clip has root positions, so an empty track reads as 0.
float Clip::rootYawAt(float normalized) const {
    return hasRoot && !rootYaw.values.empty() ? rootYaw.sample(secondsAt(normalized)) : 0.0f;
}

// Gives the travel between two normalised times as seen from the root's heading at `from`, so it
// can be turned to whatever heading the character has. Time that stands still or runs backwards
// gives no motion.
void Clip::rootMotion(float from, float to, Vec3& delta, float& yaw) const {
    delta = {};
    yaw = 0;
    if (!hasRoot || !(to > from)) return;
    // Piece by piece within one pass; each pass starts where the last one left the root, turned.
    auto piece = [&](float a, float b) {
        float ya = rootYaw.values.empty() ? 0 : rootYaw.sample(a);
        float yb = rootYaw.values.empty() ? 0 : rootYaw.sample(b);
        // Turning by -ya takes out the heading the root already had at `a`, which leaves the step
        // relative to that heading.
        Vec3 d =
            Quat::angleAxis(-ya, Vec3::up()) * (rootPosition.sample(b) - rootPosition.sample(a));
        // The step is added in the heading gathered so far, so this must come before yaw grows. If
        // each pass goes 1 forward and then turns 90 degrees, two passes give 1 forward plus 1
        // sideways and a yaw of 180.
        delta += Quat::angleAxis(yaw, Vec3::up()) * d;
        // The angles are subtracted as they stand, so keys must run on past a full turn: 350 to
        // 370 turns by 20, but 350 to 10 turns by -340.
        yaw += yb - ya;
    };
    if (!loop) {
        // Clamping both ends stops the motion at the end of the clip. With a length of 2 seconds,
        // 0.9 to 1.3 covers 1.8 s to 2 s, and 1.2 to 1.4 covers nothing.
        piece(clamp01(from) * length, clamp01(to) * length);
        return;
    }
    double lo = from, hi = to;
    long long k = static_cast<long long>(std::floor(lo));
    // Splits the range at whole numbers: 0.75 to 2.5 becomes 0.75..1, 0..1 and 0..0.5. Times are
    // taken relative to k and not through secondsAt, which would turn the end of a pass into its
    // start and lose the motion up to the last key. At most 64 passes are added up, which bounds
    // the work for a huge step.
    for (int n = 0; n < 64 && k < hi; ++n, ++k) {
        double a = std::max(lo, static_cast<double>(k)),
               b = std::min(hi, static_cast<double>(k + 1));
        if (b > a)
            piece(static_cast<float>((a - k) * length), static_cast<float>((b - k) * length));
    }
}

// parseClip does not catch the JSON library's exceptions itself; going through here turns them
// into a null result with a message.
std::shared_ptr<Clip> parseClipText(const std::string& text, const std::string& asset,
                                    std::string& error) {
    std::optional<nlohmann::json> j = parseJsonBounded(text, asset, error);
    if (!j) return nullptr;
    try {
        return parseClip(*j, asset, error);
    } catch (const nlohmann::json::exception& e) {
        // A value of a shape the checks did not foresee: a load error, never a crash.
        error = asset + ": " + e.what();
        return nullptr;
    }
}

// Stops at the first problem and returns null, with `error` naming the asset, the place and the
// problem. The half-filled clip is dropped, so the caller gets a complete clip or none.
std::shared_ptr<Clip> parseClip(const nlohmann::json& j, const std::string& asset,
                                std::string& error) {
    error.clear();
    auto clip = std::make_shared<Clip>();
    clip->asset = asset;
    // The bare nullptr converts to the function's return type, so a check can report and leave
    // with `return bad(...)`.
    auto bad = [&](const std::string& where, const std::string& what) {
        fail(error, asset + (where.empty() ? "" : ": " + where), what);
        return nullptr;
    };
    if (!j.is_object()) return bad("", "a clip is a JSON object");
    if (textOr(j, "format", "") != "gritline-clip")
        return bad("format", "expected \"gritline-clip\"");
    static const char* kKeys[] = {"format", "name", "length", "loop",  "bones",
                                  "hips",   "root", "events", "curves"};
    // Unknown top-level entries are errors, so a misspelt "evnts" is reported rather than ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(kKeys), std::end(kKeys),
                         [&](const char* k) { return it.key() == k; }) == std::end(kKeys))
            return bad(it.key(), "unknown entry");
    // Checked before the read, because textOr would turn a name that is not text into an empty
    // one. A missing name falls back to `asset`.
    if (j.contains("name") && !j["name"].is_string()) return bad("name", "must be text");
    clip->name = textOr(j, "name", asset);
    // The length has to be known before any track is read, since readTimes checks the keys against
    // it.
    if (!j.contains("length") || !readNumber(j["length"], clip->length) || clip->length < 1e-3f ||
        clip->length > 3600)
        return bad("length", "must be a number of seconds from 0.001 to 3600");
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return bad("loop", "must be true or false");
        clip->loop = j["loop"].get<bool>();
    }
    if (j.contains("bones")) {
        const auto& bones = j["bones"];
        if (!bones.is_object()) return bad("bones", "must be an object of bone tracks");
        for (auto it = bones.begin(); it != bones.end(); ++it) {
            std::string where = "bones." + it.key();
            auto bone = humanoidBoneFromName(it.key());
            if (!bone) return bad(where, "unknown humanoid bone");
            const auto& tj = it.value();
            RotationTrack track;
            // A missing 'times' reaches readTimes as null and is refused there with its own
            // message. `error` was cleared at the start, so it is still empty here only when the
            // track is not an object.
            if (!tj.is_object() || !readTimes(tj.value("times", nlohmann::json()), clip->length,
                                              track.times, asset + ": " + where, error))
                return error.empty() ? bad(where, "needs 'times' and 'euler'") : nullptr;
            // value() returns a copy, and binding it to a const reference keeps that copy alive
            // for the rest of the block.
            const auto& ev = tj.value("euler", nlohmann::json());
            // Sampling uses one index for both lists, so they must be equally long.
            if (!ev.is_array() || ev.size() != track.times.size())
                return bad(where, "'euler' needs one [x, y, z] per time");
            for (size_t i = 0; i < ev.size(); ++i) {
                Vec3 e;
                if (!readVec3(ev[i], e))
                    return bad(where,
                               "euler[" + std::to_string(i) + "] must be [x, y, z] within 1e5");
                // Converted once at load, so sampling blends quaternions and does not meet Euler
                // angles.
                track.values.push_back(Quat::euler(e));
            }
            // The index must be taken before the append, while size() is still the place the new
            // track will get.
            clip->trackOf[static_cast<size_t>(*bone)] = static_cast<int>(clip->rotations.size());
            clip->rotations.emplace_back(*bone, std::move(track));
        }
    }
    // Shared by hips and root. It writes the whole message itself, so its callers just return
    // null.
    auto readVectorTrack = [&](const nlohmann::json& tj, const std::string& where,
                               VectorTrack& track) -> bool {
        if (!tj.is_object()) return fail(error, asset + ": " + where, "must be an object");
        if (!readTimes(tj.value("times", nlohmann::json()), clip->length, track.times,
                       asset + ": " + where, error))
            return false;
        const auto& pv = tj.value("positions", nlohmann::json());
        if (!pv.is_array() || pv.size() != track.times.size())
            return fail(error, asset + ": " + where, "'positions' needs one [x, y, z] per time");
        for (size_t i = 0; i < pv.size(); ++i) {
            Vec3 p;
            if (!readVec3(pv[i], p))
                return fail(error, asset + ": " + where,
                            "positions[" + std::to_string(i) + "] must be [x, y, z] within 1e5");
            track.values.push_back(p);
        }
        return true;
    };
    if (j.contains("hips")) {
        if (!readVectorTrack(j["hips"], "hips", clip->hips)) return nullptr;
        clip->hasHips = true;
    }
    if (j.contains("root")) {
        const auto& rj = j["root"];
        // A root needs positions even for a turn on the spot, because the yaw angles borrow their
        // times.
        if (!readVectorTrack(rj, "root", clip->rootPosition)) return nullptr;
        if (rj.contains("yaw")) {
            const auto& yv = rj["yaw"];
            if (!yv.is_array() || yv.size() != clip->rootPosition.times.size())
                return bad("root", "'yaw' needs one angle per time");
            // With its own copy of the times, rootYaw can be sampled like any other track.
            clip->rootYaw.times = clip->rootPosition.times;
            for (const auto& y : yv) {
                float v;
                // The size is bounded, but angles are not wrapped into one turn, since rootMotion
                // works from their differences.
                if (!readNumber(y, v) || std::fabs(v) > kMaxMagnitude)
                    return bad("root", "yaw angles must be numbers of sane size");
                clip->rootYaw.values.push_back(v);
            }
        }
        clip->hasRoot = true;
    }
    if (j.contains("events")) {
        const auto& evs = j["events"];
        if (!evs.is_array()) return bad("events", "must be a list");
        for (size_t i = 0; i < evs.size(); ++i) {
            std::string where = "events[" + std::to_string(i) + "]";
            const auto& e = evs[i];
            AnimEvent ev;
            if (!e.is_object() || !e.contains("function") || !e["function"].is_string() ||
                e["function"].get<std::string>().empty())
                return bad(where, "needs a 'function' name");
            ev.function = e["function"].get<std::string>();
            where += " (" + ev.function + ")";
            // Track times are seconds, but an event's time is a fraction of the clip: 0.5 in a
            // 2-second clip falls at 1 s.
            if (!e.contains("time") || !readNumber(e["time"], ev.time) || ev.time < 0 ||
                ev.time > 1)
                return bad(where, "'time' must be a normalised time in 0..1");
            if (!readArg(e, ev.arg, asset + ": " + where, error)) return nullptr;
            clip->events.push_back(std::move(ev));
        }
        // The file may list events in any order. The stable sort orders them by time and keeps the
        // file's order among events at the same time.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    if (j.contains("curves")) {
        const auto& cj = j["curves"];
        if (!cj.is_object()) return bad("curves", "must be an object of named curves");
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            std::string where = "curves." + it.key();
            FloatCurve curve;
            curve.name = it.key();
            const auto& tj = it.value();
            if (!tj.is_object() || !readTimes(tj.value("times", nlohmann::json()), clip->length,
                                              curve.track.times, asset + ": " + where, error))
                return error.empty() ? bad(where, "needs 'times' and 'values'") : nullptr;
            const auto& vv = tj.value("values", nlohmann::json());
            if (!vv.is_array() || vv.size() != curve.track.times.size())
                return bad(where, "'values' needs one number per time");
            for (const auto& v : vv) {
                float f;
                if (!readNumber(v, f)) return bad(where, "values must be numbers");
                curve.track.values.push_back(f);
            }
            clip->curves.push_back(std::move(curve));
        }
    }
    error.clear();
    return clip;
}

// Writes the layout that parseClip reads. Times, positions and curve values keep 4 decimals and
// angles keep 2, so a clip read back matches only up to that rounding.
nlohmann::json clipToJson(const Clip& clip) {
    using nlohmann::json;
    auto r = [](float v) { return roundTo(v, 10000.0); };
    json j;
    j["format"] = "gritline-clip";
    j["name"] = clip.name;
    j["length"] = r(clip.length);
    j["loop"] = clip.loop;
    // Written even when empty, unlike the optional parts further down.
    json bones = json::object();
    for (const auto& [bone, track] : clip.rotations) {
        json t;
        t["times"] = json::array();
        t["euler"] = json::array();
        for (size_t i = 0; i < track.times.size(); ++i) {
            t["times"].push_back(r(track.times[i]));
            // The angles are worked out again from the quaternion, so they can differ from those
            // read in while meaning the same rotation: 370 may come back as 10.
            Vec3 e = track.values[i].eulerAngles();
            // Small signed angles read better than 359.
            auto s = [&](float a) { return roundTo(a > 180 ? a - 360 : a, 100.0); };
            t["euler"].push_back({s(e.x), s(e.y), s(e.z)});
        }
        bones[humanoidBoneName(bone)] = t;
    }
    j["bones"] = bones;
    auto vectorTrack = [&](const VectorTrack& v) {
        json t;
        t["times"] = json::array();
        t["positions"] = json::array();
        for (size_t i = 0; i < v.times.size(); ++i) {
            t["times"].push_back(r(v.times[i]));
            t["positions"].push_back({r(v.values[i].x), r(v.values[i].y), r(v.values[i].z)});
        }
        return t;
    };
    if (clip.hasHips) j["hips"] = vectorTrack(clip.hips);
    if (clip.hasRoot) {
        json t = vectorTrack(clip.rootPosition);
        // Yaw is written without times, because parseClip gives it those of the positions.
        if (!clip.rootYaw.values.empty()) {
            t["yaw"] = json::array();
            // These angles are not folded at 180 as the bone angles are. A root going from 170 to
            // 190 has to stay so, since 170 to -170 would read as a turn of -340.
            for (float y : clip.rootYaw.values)
                t["yaw"].push_back(roundTo(y, 100.0));
        }
        j["root"] = t;
    }
    if (!clip.events.empty()) {
        json evs = json::array();
        for (const auto& e : clip.events) {
            json ev;
            ev["time"] = r(e.time);
            ev["function"] = e.function;
            switch (e.arg.kind) {
                case ArgKind::Bool:
                    ev["bool"] = e.arg.b;
                    break;
                case ArgKind::Int:
                    ev["int"] = e.arg.i;
                    break;
                case ArgKind::Float:
                    ev["float"] = e.arg.f;
                    break;
                case ArgKind::String:
                // An asset argument is written as plain text, so it comes back as a string
                // argument.
                case ArgKind::Asset:
                    ev["string"] = e.arg.s;
                    break;
                default:
                    // Other kinds write no argument entry, which readArg accepts.
                    break;
            }
            evs.push_back(ev);
        }
        j["events"] = evs;
    }
    if (!clip.curves.empty()) {
        json cs = json::object();
        for (const auto& c : clip.curves) {
            json t;
            t["times"] = json::array();
            t["values"] = json::array();
            for (size_t i = 0; i < c.track.times.size(); ++i) {
                t["times"].push_back(r(c.track.times[i]));
                t["values"].push_back(r(c.track.values[i]));
            }
            // The name is the key, so of two curves with one name the later would replace the
            // earlier.
            cs[c.name] = t;
        }
        j["curves"] = cs;
    }
    return j;
}

}  // namespace grit
