#pragma once

namespace lh {

class TypeRegistry;

/// Registers the course objects' behaviours for data.
void registerObjectTypes(TypeRegistry& types);

}  // namespace lh
