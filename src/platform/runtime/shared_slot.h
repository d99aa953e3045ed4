#pragma once

#include <memory>
#include <mutex>

namespace QL::Platform {

/// Holds a replaceable object that any thread may use. Whoever got the old one keeps it alive.
template <class T>
class SharedSlot {
public:
    [[nodiscard]] std::shared_ptr<T> Get() const {
        const std::scoped_lock lock(m_Mutex);
        return m_Object;
    }

    void Set(std::shared_ptr<T> object) {
        const std::scoped_lock lock(m_Mutex);
        m_Object.swap(object);
    }

private:
    mutable std::mutex m_Mutex;
    std::shared_ptr<T> m_Object;
};

}  // namespace QL::Platform
