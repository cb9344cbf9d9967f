#pragma once

namespace lh {

class TypeRegistry;

/// Registers the shared services' behaviours (audio, advertising) for data.
void registerServicesTypes(TypeRegistry& types);

}  // namespace lh
