/*
 * Keeps one process-wide, append-only table that numbers names in the order they are first seen,
 * and describes render targets as text with its help. The map leads from name to number and the
 * vector back again; both change together under one lock.
 */
#include "platform/render/render_target.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/render/texture.h"
#include "platform/runtime/type_builder.h"

namespace QL::Platform {
namespace {

struct PropertyTable {
    std::mutex lock;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

PropertyTable& Properties() {
    static PropertyTable s_Table;
    return s_Table;
}

}  // namespace

int PropertyToId(std::string_view name) {
    PropertyTable& table = Properties();
    const std::scoped_lock hold(table.lock);
    // The next free number is the count of names so far: the first name gets 0, the second 1. A
    // known name keeps its number and adds nothing.
    const auto [found, added] =
        table.ids.try_emplace(std::string(name), static_cast<int>(table.names.size()));
    if (added) {
        table.names.emplace_back(name);
    }
    return found->second;
}

std::string PropertyName(int id) {
    PropertyTable& table = Properties();
    const std::scoped_lock hold(table.lock);
    // The name is returned as a copy, made under the lock, because another thread's insertion may
    // move the vector's strings.
    return id >= 0 && id < static_cast<int>(table.names.size())
               ? table.names[static_cast<std::size_t>(id)]
               : std::string();
}

void LayerMask::Describe(TypeBuilder& type) {
    type.Field("value", &LayerMask::value);
}

std::string RenderTargetIdentifier::ToString() const {
    switch (kind) {
        case Kind::CameraTarget: return "camera";
        case Kind::Active: return "active";
        case Kind::Property: return PropertyName(id);
        case Kind::Texture: return "texture " + (texture ? texture->Name() : std::string());
    }
    return {};
}

}  // namespace QL::Platform
