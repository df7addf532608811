#pragma once
// Animation controller assets: parameters, layers, states (a clip or a blend tree) and
// transitions. Parsed and validated once; animators share the result read-only.
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/clip.h"

namespace grit {

enum class AnimParamType { Float, Int, Bool, Trigger };
const char* animParamTypeName(AnimParamType t);

struct AnimParamDef {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionOp { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;
    ConditionOp op = ConditionOp::If;
    float threshold = 0;
};

struct TransitionDef {
    int target = -1;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;                // normalised time of the source state
    float duration = 0;                // cross-fade seconds
    float offset = 0;                  // normalised start time in the target
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct MotionChild {
    std::shared_ptr<const Clip> clip;
    float threshold = 0;  // 1-D
    Vec2 position;        // 2-D
};

struct MotionDef {
    enum class Kind { Clip, Blend1D, Blend2D } kind = Kind::Clip;
    std::vector<MotionChild> children;  // one for a plain clip; 1-D sorted by threshold
    int parameterX = -1;
    int parameterY = -1;
    bool loop = true;
};

struct StateDef {
    std::string name;
    MotionDef motion;
    float speed = 1;
    int speedParameter = -1;  // multiplies speed when set
    std::vector<TransitionDef> transitions;
    std::vector<AnimEvent> events;  // state events, on top of the clips' own
};

enum class LayerBlending { Override, Additive };

struct LayerDef {
    std::string name;
    float weight = 1;
    LayerBlending blending = LayerBlending::Override;
    std::array<bool, kHumanoidBoneCount> mask{};  // bones the layer drives
    bool ikPass = true;
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<TransitionDef> anyState;
    int findState(std::string_view name) const;
};

struct ControllerAsset {
    std::string asset;
    std::vector<AnimParamDef> parameters;
    std::unordered_map<std::string, int> parameterIndex;
    std::vector<LayerDef> layers;
    int findParameter(std::string_view name) const;
};

/// Loads a clip by content path for the controller being parsed; null with `error` set.
using ClipSource =
    std::function<std::shared_ptr<const Clip>(const std::string& path, std::string& error)>;

/// Parses and validates a controller; errors read "<asset>: <entry>: <fault>".
std::shared_ptr<ControllerAsset> parseController(const nlohmann::json& j, const std::string& asset,
                                                 const ClipSource& clips, std::string& error);
std::shared_ptr<ControllerAsset> parseControllerText(const std::string& text,
                                                     const std::string& asset,
                                                     const ClipSource& clips, std::string& error);

}  // namespace grit
