#include <filesystem>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "platform/runtime/file_stream.h"
#include "resource/manifest/manifest_file.h"
#include "sample/packer_run.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;

/// The packer, run on a copy of the sample's sources into a folder of its own.
class Packer : public ::testing::Test {
protected:
    Packer() {
        Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
        for (const char* name : {"content", "update", "Launch.scene", "publish_settings.json"}) {
            fs::copy(fs::path(QL_SAMPLE_SOURCE_PATH) / name, fs::path(sources.Path()) / name,
                     fs::copy_options::recursive);
        }
    }

    /// The version that the CDN's tree was packed as.
    int Pack() const {
        EXPECT_EQ(RunPacker(sources.Path(), output.Path()), 0);
        const auto manifest = output.Read("cdn/Android/ResManifest.dat");
        return Resource::ReadManifest(manifest.value(), "update").ResourceVersion();
    }

    TempDirectory sources;
    TempDirectory output;
};

TEST_F(Packer, CountsTheUpdatesVersionUpOnlyWhenItsFilesChangeAndKeepsItsKey) {
    EXPECT_EQ(Pack(), 2);
    const auto player = output.Read("package/player.json");
    EXPECT_EQ(fs::status(output / "code-signing-key.pem").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Resource::ReadManifest(output.Read("package/assets/ResManifest.dat").value(), "local")
                  .ResourceVersion(),
              1);

    EXPECT_EQ(Pack(), 2);
    EXPECT_EQ(output.Read("package/player.json"), player);

    sources.Write("update/Text/News.txt", AsBytes("新闻：又一版。"));
    EXPECT_EQ(Pack(), 3);
    sources.Write("update/Text/Extra.txt", AsBytes("not packed: no resource names it"));
    EXPECT_EQ(Pack(), 3);
}

}  // namespace
}  // namespace QL::Testing
