#pragma once

namespace lh {

class TypeRegistry;

/// Registers the frog, the anchor and the camera behaviours for data.
void registerFrogTypes(TypeRegistry& types);

}  // namespace lh
