/*
 * Describes a component's three instance fields to the type registry, leaving out the static
 * shader property id.
 */
#include "effects/scatter.h"

#include "platform/runtime/type_registry.h"

namespace QL::Test {

void Scatter::Describe(Platform::TypeBuilder& type) {
    type.Field("radius", &Scatter::radius)
        .Field("cacheChildren", &Scatter::cacheChildren)
        .Field("m_Boundary", &Scatter::m_Boundary);
}

}  // namespace QL::Test

QL_REGISTER_TYPE(QL::Test::Scatter);
