#pragma once
// Each group of state behaviours registers its own component types.
namespace grit {
class TypeRegistry;
}

namespace game {

/// The patrol behaviours of the normal and alert states and the short reactions.
void registerPatrolBehaviours(grit::TypeRegistry& types);
/// The attack behaviour.
void registerAttackBehaviour(grit::TypeRegistry& types);
/// The cover shooter, taking cover and the cover claims.
void registerCoverBehaviours(grit::TypeRegistry& types);

}  // namespace game
