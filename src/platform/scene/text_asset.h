#pragma once

#include "platform/runtime/bytes.h"
#include "platform/scene/object.h"

namespace QL::Platform {

/// The asset that is just its bytes.
class TextAsset final : public Object {
public:
    TextAsset(std::string name, Bytes bytes) : Object(std::move(name)), m_Bytes(std::move(bytes)) {}

    [[nodiscard]] ByteView GetBytes() const { return m_Bytes; }
    [[nodiscard]] std::string_view Text() const { return AsText(m_Bytes); }

private:
    Bytes m_Bytes;
};

}  // namespace QL::Platform
