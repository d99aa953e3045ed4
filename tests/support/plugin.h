#pragma once

#include <any>

#include "base/reference.h"
#include "platform/runtime/delegate.h"
#include "platform/runtime/type.h"

// What the tests and the shared object built from plugin.cpp both know.
namespace QL::Testing {

struct SharedRecord final : IReference {
    void Clear() override { value = 0; }
    void Bump() { ++value; }

    int value = 0;
};

class IPlugin {
public:
    virtual ~IPlugin() = default;

    [[nodiscard]] virtual const Platform::Type& RecordType() const = 0;
    [[nodiscard]] virtual Pooled<SharedRecord> AcquireRecord() const = 0;
    [[nodiscard]] virtual Platform::Delegate<void()> BindBump(SharedRecord& record) const = 0;
    [[nodiscard]] virtual std::any Box(SharedRecord& record) const = 0;
    /// A handle, typed as only the plugin knows it, of an engine object that the plugin owns.
    [[nodiscard]] virtual std::any CrateHandle() = 0;
    virtual void Fail() const = 0;
};

}  // namespace QL::Testing
