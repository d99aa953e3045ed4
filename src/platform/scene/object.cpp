/*
 * Describes an object by its name and the type it really has.
 */
#include "platform/scene/object.h"

#include "platform/runtime/type.h"

namespace QL::Platform {

std::string Object::ToString() const {
    return Name() + " (" + DynamicTypeOf(*this).FullName() + ")";
}

}  // namespace QL::Platform
