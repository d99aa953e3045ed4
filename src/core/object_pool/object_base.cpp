/*
 * Fills and wipes the record that a pooled object keeps of its target, and turns a target into
 * text.
 */
#include "core/object_pool/object_base.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"

namespace QL::ObjectPool {

std::string PoolTarget::ToString() const {
    return m_ToText && !IsDestroyed() ? m_ToText(*m_Object) : GetType().FullName();
}

void ObjectBase::Initialize(std::string_view name, PoolTarget target, bool locked, int priority) {
    // Checked before a field changes, so a refused target leaves the object as it was.
    if (!target.Identity()) {
        throw FrameworkException(Utility::Text::Format("Target '{0}' is invalid.", name));
    }
    m_Name = name;
    m_Target = std::move(target);
    m_Locked = locked;
    m_Priority = priority;
    m_LastUseTime = Platform::Clock::UtcNow();
}

void ObjectBase::Clear() {
    m_Name.clear();
    // Also lets go of a shared target, which may end its life here.
    m_Target = {};
    m_Locked = false;
    m_Priority = 0;
    m_LastUseTime = Platform::DateTime::min();
}

}  // namespace QL::ObjectPool
