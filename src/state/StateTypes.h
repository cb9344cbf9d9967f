#pragma once

namespace lh {

class TypeRegistry;

/// The session's record, as scene data names it.
void registerStateTypes(TypeRegistry& types);

}  // namespace lh
