#include "base/type_name_pair.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"

namespace QL {

const Platform::Type& TypeNamePair::Type() const {
    if (!m_Type) {
        throw FrameworkException("Type is invalid.");
    }
    return *m_Type;
}

std::string TypeNamePair::ToString() const {
    return m_Name.empty() ? Type().FullName() : Utility::Text::Format("{0}.{1}", Type(), m_Name);
}

std::size_t TypeNamePair::GetHashCode() const {
    return std::hash<const Platform::Type*>()(m_Type) ^ std::hash<std::string>()(m_Name);
}

}  // namespace QL
