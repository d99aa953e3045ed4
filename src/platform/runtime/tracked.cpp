#include "platform/runtime/tracked.h"

#include <stdexcept>

namespace QL::Platform {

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
    m_Life->object = nullptr;
    StopRoutines();
}

void ThrowEmptyHandle() {
    throw std::logic_error("The handle is empty, or its object has been destroyed.");
}

}  // namespace QL::Platform
