/*
 * Ends the life of tracked objects and reads handles out of std::any. An object and its handles
 * share a life record, in which the object clears its pointer and requests a stop when it expires.
 * A process-wide table maps handle types to the functions that read them.
 */
#include "platform/runtime/tracked.h"

#include <mutex>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace QL::Platform {
namespace {

struct HandleTypes {
    std::mutex mutex;
    // Shared objects may each carry a type_info for one type; those compare equal by name.
    std::unordered_map<std::type_index, Detail::ReadHandle> readers;
};

HandleTypes& TheHandleTypes() {
    // Never destroyed, so handle types can register during static initialization and lookups still
    // work during static destruction.
    static auto& s_Types = *new HandleTypes;
    return s_Types;
}

}  // namespace

Tracked::Tracked() : m_Life(std::make_shared<Life>()) {
    m_Life->object = this;
}

Tracked::~Tracked() {
    Expire();
}

std::stop_token Tracked::DestroyToken() const {
    return m_Life->stop.get_token();
}

void Tracked::StopRoutines() {
    // A callback may delete this object.
    const auto life = m_Life;
    life->stop.request_stop();
}

void Tracked::Expire() {
    // Cleared before the stop request, so that stop callbacks already find the handles empty.
    m_Life->object = nullptr;
    StopRoutines();
}

void ThrowEmptyHandle() {
    throw std::logic_error("The handle is empty, or its object has been destroyed.");
}

bool Detail::NoteHandleType(const std::type_info& handleType, ReadHandle read) {
    HandleTypes& types = TheHandleTypes();
    const std::scoped_lock lock(types.mutex);
    types.readers.try_emplace(handleType, read);
    return true;
}

std::optional<Handle<const Tracked>> UntypedHandleOf(const std::any& value) {
    if (!value.has_value()) {
        return std::nullopt;
    }
    Detail::ReadHandle read = nullptr;
    {
        HandleTypes& types = TheHandleTypes();
        const std::scoped_lock lock(types.mutex);
        const auto found = types.readers.find(value.type());
        if (found == types.readers.end()) {
            return std::nullopt;
        }
        // Copied out so that the reader runs after the lock is released.
        read = found->second;
    }
    return read(value);
}

}  // namespace QL::Platform
