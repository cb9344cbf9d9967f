#pragma once

namespace lh {

class TypeRegistry;

/// The game's sounds and their player, as scene data names them.
void registerSoundTypes(TypeRegistry& types);

}  // namespace lh
