#include <optional>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "base/utility/verifier.h"
#include "platform/runtime/memory_stream.h"
#include "resource/manifest/manifest_file.h"
#include "resource/manifest/resource_manifest_serializer.h"
#include "sample/sample_launch.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::Not;

class TamperedCode;

struct Tampering {
    std::string name;
    /// Makes the fault, and answers the launch that meets it.
    std::function<SampleLaunch::Launch(TamperedCode& test)> prepare;
    /// The code file that is refused.
    std::string refused;

    friend void PrintTo(const Tampering& tampering, std::ostream* out) { *out << tampering.name; }
};

/// A launch whose code is not all signed with the key that its package names: none of it runs.
class TamperedCode : public SampleLaunch, public ::testing::WithParamInterface<Tampering> {
public:
    /// The package signed with one key, and naming another.
    Launch AnotherKey() {
        return {.package = CopyPackage("package", [](auto&, Platform::Json& player) {
                    player["codeSigningKey"] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
                })};
    }

    /// A CDN that serves the game's code with one byte changed, and a manifest that agrees: as
    /// a CDN that was taken over would.
    Launch ChangedOnTheCdn() {
        const fs::path root = directory / "cdn";
        fs::copy(SampleCdn, root, fs::copy_options::recursive);
        const fs::path manifestPath = root / "Android" / Resource::ResManifestFileName;
        Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
        Resource::ResourceManifest::Contents contents =
            Resource::ReadManifest(Platform::ReadFile(manifestPath.string()).value(), "update")
                .GetContents();
        const auto code = std::ranges::find(contents.Resources, "code/samplegame",
                                            &Resource::ResourceManifest::Resource::Name);
        if (code == contents.Resources.end()) {
            throw std::logic_error("The CDN has no code/samplegame.");
        }
        // The folder keeps the files of earlier releases too; the manifest's CRC-32 tells its own.
        const auto published = code->VerifyCode;
        for (const auto& entry : fs::directory_iterator(root / "Android" / "code")) {
            Bytes stored = Platform::ReadFile(entry.path().string()).value();
            if (entry.path().filename().string().starts_with("samplegame_") &&
                Utility::Verifier::GetCrc32(stored) == published) {
                // Past the part that is masked, in the shared object itself.
                stored[stored.size() / 2] ^= 0x01;
                code->VerifyCode = Utility::Verifier::GetCrc32(stored);
                directory.Write(entry.path().lexically_relative(directory.Path()).string(), stored);
            }
        }
        Platform::MemoryStream manifest;
        if (!Resource::ResourceManifestSerializer().Serialize(
                manifest, Resource::ResourceManifest(std::move(contents)))) {
            throw std::logic_error("The manifest could not be written.");
        }
        directory.Write(manifestPath.lexically_relative(directory.Path()).string(),
                        manifest.Contents());
        tamperedCdn.emplace(Sample::SampleServices::Options{.cdnRoot = root});
        return {.services = &*tamperedCdn};
    }

    std::optional<Sample::SampleServices> tamperedCdn;
};

TEST_P(TamperedCode, StopsTheLaunchBeforeAnyOfTheCodeRuns) {
    const Launch launch = GetParam().prepare(*this);
    const auto finished =
        Run({.package = launch.package, .timeout = "5", .services = launch.services});
    EXPECT_EQ(finished.status, 1);
    const std::string refusal = Platform::Format(
        "QL.FrameworkException: '{0}' is not signed by the key that this package trusts, or was "
        "changed since it was signed, so none of the game's code is run. Publish code signed with "
        "the key that the package was built with, or a package that trusts the new key.",
        GetParam().refused);
    EXPECT_THAT(finished.err, HasSubstr("error: " + refusal + "\n"));
    // The player's last words say it too.
    EXPECT_THAT(finished.err, EndsWith("ql-player: timed out after 5 s before the launch's Done "
                                       "step, in the stage QL.GameModes.GameMode_LoadAssemblies\n"
                                       "ql-player: the last error: " +
                                       refusal + "\n"));
    EXPECT_THAT(finished.out, HasSubstr("加载DLL中"));
    EXPECT_THAT(finished.out, Not(HasSubstr("The game's code")));
}

INSTANTIATE_TEST_SUITE_P(SampleLaunch, TamperedCode,
                         ::testing::Values(Tampering{"AnotherKey", &TamperedCode::AnotherKey,
                                                     "AotDlls/SampleProtocol.bytes"},
                                           Tampering{"ChangedOnTheCdn",
                                                     &TamperedCode::ChangedOnTheCdn,
                                                     "HotfixDlls/SampleGame.bytes"}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace QL::Testing
