/*
 * Implements the plugin interface inside a shared object, so that type identities, pooled records,
 * delegates, std::any values and exceptions made here cross over to the tests. The plugin class is
 * registered by type, while LoginRecord is exported as a plain symbol.
 */
#include "support/plugin.h"

#include "base/framework_exception.h"
#include "base/reference_pool.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/object.h"
#include "varo/websystem/server_config.h"

namespace Game {

using namespace QL;
using Testing::SharedRecord;

// An engine object whose class the tests never see.
class Crate final : public Platform::Object {
public:
    Crate() : Object("Crate") {}
};

class Plugin final : public Testing::IPlugin {
public:
    [[nodiscard]] const Platform::Type& RecordType() const override {
        return Platform::TypeOf<SharedRecord>();
    }

    [[nodiscard]] Pooled<SharedRecord> AcquireRecord() const override {
        return ReferencePool::Acquire<SharedRecord>();
    }

    [[nodiscard]] Platform::Delegate<void()> BindBump(SharedRecord& record) const override {
        return Platform::Bind<&SharedRecord::Bump>(&record);
    }

    // Holds a SharedRecord pointer, not a copy: any_cast must name that pointer type, and the
    // record must outlive its use.
    [[nodiscard]] std::any Box(SharedRecord& record) const override { return &record; }
    [[nodiscard]] std::any CrateHandle() override { return Platform::Handle(&m_Crate); }
    void Fail() const override { throw FrameworkException("from the plugin"); }

private:
    Crate m_Crate;
};

QL_REGISTER_TYPE(Plugin);

// C linkage keeps the symbol's name unmangled, and default visibility exports it even from a
// library that hides its symbols. The address shows which instance the plugin sees.
extern "C" [[gnu::visibility("default")]] VARO::ServerConfig* LoginRecord() {
    return &VARO::ServerConfig::Instance();
}

}  // namespace Game
