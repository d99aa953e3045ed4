/*
 * Passes a component's name, transform and destruction on to its owner or the world.
 */
#include "platform/scene/component.h"

#include <stdexcept>

#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace QL::Platform {

Transform& Component::GetTransform() const {
    return m_Owner->GetTransform();
}

// Without an owner, as in the constructor, the object's own name is given.
const std::string& Component::Name() const {
    return m_Owner ? m_Owner->Name() : Object::Name();
}

void Component::SetName(std::string name) {
    m_Owner->SetName(std::move(name));
}

void Component::Destroy() {
    if (this == &GetTransform()) {
        throw std::logic_error("A transform can only be destroyed with its object.");
    }
    World::Get().Doom(*this);
}

}  // namespace QL::Platform
