#pragma once

#include <string>
#include <utility>

#include "platform/runtime/tracked.h"

namespace QL::Platform {

/// Whatever the platform owns and may destroy: scene objects, components and assets. A pointer or
/// reference to one is good until the frame ends; whoever keeps it longer holds a Handle.
class Object : public Tracked {
public:
    [[nodiscard]] virtual const std::string& Name() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }

    /// Whether it will be destroyed at the end of the frame.
    [[nodiscard]] virtual bool IsDoomed() const { return m_Doomed; }

    /// "Name (Type)"
    [[nodiscard]] std::string ToString() const;

protected:
    explicit Object(std::string name = {}) : m_Name(std::move(name)) {}

private:
    friend class World;

    std::string m_Name;
    bool m_Doomed = false;
};

}  // namespace QL::Platform
