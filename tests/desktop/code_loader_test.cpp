/*
 * Tests the loader that takes native modules from bytes in memory, with plugins whose paths the
 * build supplies. It checks what a load leaves behind in two places, the type registry and the
 * symbols that dlsym finds in the global scope, and how a refusal is reported.
 */
#include "desktop/code_loader.h"

#include <dlfcn.h>

#include "platform/runtime/file_stream.h"
#include "platform/runtime/type_registry.h"
#include "support/checks.h"
#include "support/plugin.h"

namespace QL::Testing {
namespace {

using Platform::CodeLoadError;
using Platform::HomologousImageMode;
using Platform::Console::Severity;
using ::testing::AllOf;
using ::testing::Each;
using ::testing::SizeIs;

// value() throws when nothing could be read, so a wrong path ends the test instead of passing as
// an empty image.
Bytes Image(const std::string& path) {
    return Platform::ReadFile(path).value();
}

TEST(CodeLoader, AModuleFromBytesEntersItsTypesAndKeepsItsSymbols) {
    const auto loader = Desktop::MakeCodeLoader();
    // Without this the lookup after the load would prove nothing.
    ASSERT_EQ(Platform::TypeRegistry::Find("Game.Plugin"), nullptr);

    loader->LoadAssembly(Image(QL_PLUGIN_PATH));
    const Platform::Type* plugin = Platform::TypeRegistry::Find("Game.Plugin, Plugin");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(Platform::TypeRegistry::Find("Game.Plugin"), plugin);
    EXPECT_FAILS(plugin->CreateInstance<IPlugin>()->Fail(), "from the plugin");
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "LoginRecord"), nullptr);
}

TEST(CodeLoader, ASupplementServesTheModulesAfterItAndAnImageLoadsOnce) {
    const auto loader = Desktop::MakeCodeLoader();
    const Bytes dependent = Image(QL_DEPENDENT_PATH);
    // The module needs a symbol that the supplement brings, so the load fails and names that
    // symbol.
    EXPECT_THAT(FailureOf<CodeLoadError>([&] { loader->LoadAssembly(dependent); }),
                HasSubstr("QlNoteDependentLoaded"));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "QlDependentLoads"), nullptr);

    const Bytes supplement = Image(QL_SUPPLEMENT_PATH);
    EXPECT_EQ(loader->LoadMetadataForAOTAssembly(supplement, HomologousImageMode::SuperSet), 0);
    // A supplement that is loaded already succeeds again, even with the other mode.
    EXPECT_EQ(loader->LoadMetadataForAOTAssembly(supplement, HomologousImageMode::Consistent), 0);
    loader->LoadAssembly(dependent);
    loader->LoadAssembly(dependent);

    const auto* loads = static_cast<const int*>(dlsym(RTLD_DEFAULT, "QlDependentLoads"));
    ASSERT_NE(loads, nullptr);
    // Two calls with the same bytes count as one load.
    EXPECT_EQ(*loads, 1);
}

TEST(CodeLoader, RefusesWhatIsNoWholeSharedObject) {
    const auto loader = Desktop::MakeCodeLoader();
    const Bytes plugin = Image(QL_PLUGIN_PATH);
    // Nothing at all, bytes that are no module, and a real module cut off after 4096 bytes.
    const Bytes cases[] = {{}, Noise(4096), Bytes(plugin.begin(), plugin.begin() + 4096)};
    for (const Bytes& image : cases) {
        SCOPED_TRACE(image.size());
        EXPECT_THROW(loader->LoadAssembly(image), CodeLoadError);
        EXPECT_EQ(loader->LoadMetadataForAOTAssembly(image, HomologousImageMode::SuperSet),
                  static_cast<int>(Desktop::SupplementStatus::Refused));
    }
    // Three supplements were refused, one for each image. LoadAssembly throws instead and adds no
    // warning.
    EXPECT_THAT(TakeLog(Severity::Warning),
                AllOf(SizeIs(3), Each(HasSubstr("A metadata supplement was refused: "))));
    EXPECT_EQ(Platform::TypeRegistry::Find("Game.Plugin"), nullptr);
}

}  // namespace
}  // namespace QL::Testing
