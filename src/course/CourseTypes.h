#pragma once

namespace lh {

class TypeRegistry;

/// Registers the course, scoring and persistence behaviours for data.
void registerCourseTypes(TypeRegistry& types);

}  // namespace lh
