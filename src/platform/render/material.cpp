/*
 * Answers lookups of a material's floats and colours by property id and of its keywords by name,
 * with a default for values that are not set.
 */
#include "platform/render/material.h"

#include "platform/runtime/type_registry.h"

namespace QL::Platform {

float Material::GetFloat(int id) const {
    const auto found = m_Floats.find(id);
    // A missing id reads as 0, the same as a stored 0.
    return found == m_Floats.end() ? 0.0F : found->second;
}

Color Material::GetColor(int id) const {
    const auto found = m_Colors.find(id);
    return found == m_Colors.end() ? Color{} : found->second;
}

void Material::DisableKeyword(std::string_view keyword) {
    // Disabling a keyword that is not enabled changes nothing.
    if (const auto found = m_Keywords.find(keyword); found != m_Keywords.end()) {
        m_Keywords.erase(found);
    }
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return m_Keywords.contains(keyword);
}

}  // namespace QL::Platform
QL_REGISTER_TYPE(QL::Platform::Material);
