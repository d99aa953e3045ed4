/*
 * Loads a plugin shared object at run time and checks that types, pooled records, delegates, boxed
 * values and exceptions mean the same on both sides of its boundary. The later two tests open the
 * plugin, find Game.Plugin by name and create an IPlugin from it to talk through. None of them
 * closes the library again, so its types can still be found by whatever runs later in the process.
 */
#include "base/utility/assembly.h"

#include <dlfcn.h>

#include "base/variables.h"
#include "support/checks.h"
#include "support/plugin.h"

namespace QL::Testing {
namespace {

using Platform::TypeOf;
using ::testing::Contains;
using ::testing::Not;
using namespace Utility::Assembly;

TEST(Assembly, FindsTheTypesOfASharedObjectThatIsLoadedLater) {
    EXPECT_FAILS(GetType(""), "Type name is invalid.");
    // Holds only while nothing in the process has opened the plugin, so this test must run before
    // the other two when they share a process.
    EXPECT_EQ(GetType("Game.Plugin"), nullptr);
    ASSERT_NE(dlopen(QL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL), nullptr);

    const Platform::Type* plugin = GetType("Game.Plugin");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(GetType("Game.Plugin, Plugin"), plugin);
    EXPECT_EQ(GetType("Game.Plugin, QL"), nullptr);

    // A lookup by name reaches the plugin, but both listings leave it out even while it is loaded.
    EXPECT_THAT(GetAssemblies(), ElementsAre("QL"));
    EXPECT_THAT(GetTypes(), Contains(&TypeOf<VarBoolean>()));
    EXPECT_THAT(GetTypes(), Not(Contains(plugin)));
}

TEST(Assembly, ATypeKeepsOneIdentityAcrossASharedObjectsBoundary) {
    ASSERT_NE(dlopen(QL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL), nullptr);
    const auto plugin = GetType("Game.Plugin")->CreateInstance<IPlugin>();
    EXPECT_EQ(plugin->RecordType(), TypeOf<SharedRecord>());

    // The temporary handle ends with this statement and gives its record back, so the Acquire
    // below finds the same address only if both sides share one pool.
    const SharedRecord* theirs = plugin->AcquireRecord().get();
    const auto ours = ReferencePool::Acquire<SharedRecord>();
    EXPECT_EQ(ours.get(), theirs);
    EXPECT_EQ(plugin->BindBump(*ours),
              Platform::Delegate<void()>(Platform::Bind<&SharedRecord::Bump>(ours.get())));
    EXPECT_EQ(std::any_cast<SharedRecord*>(plugin->Box(*ours)), theirs);
    EXPECT_FAILS(plugin->Fail(), "from the plugin");
}

TEST(Assembly, AVariableTakesAHandleOfAnEngineObjectThatOnlyASharedObjectKnows) {
    ASSERT_NE(dlopen(QL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL), nullptr);
    const auto plugin = GetType("Game.Plugin")->CreateInstance<IPlugin>();
    const std::any crate = plugin->CrateHandle();
    // Without this difference in type the SetValue below would need no conversion and would show
    // nothing.
    ASSERT_FALSE(crate.type() == typeid(Platform::Handle<Platform::Object>));

    const Pooled<Variable> object = VarEngineObject::Create(nullptr);
    object->SetValue(crate);
    const auto held = std::any_cast<Platform::Handle<Platform::Object>>(object->GetValue());
    EXPECT_EQ(held.Untyped(), Platform::UntypedHandleOf(crate)->Untyped());
    EXPECT_EQ(held->Name(), "Crate");

    const Pooled<Variable> texture = VarTexture::Create(nullptr);
    // The refusal has to come before the variable changes, so it still holds no value afterwards.
    EXPECT_THROW(texture->SetValue(crate), std::bad_cast);
    EXPECT_FALSE(texture->GetValue().has_value());
}

}  // namespace
}  // namespace QL::Testing
