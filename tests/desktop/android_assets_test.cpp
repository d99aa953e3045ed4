/*
 * Checks the read-only stream over assets in an Android package, first against a real zip file and
 * then against a host that gives very little at a time. A path is split at its assets flag, and
 * what follows names the asset, which is opened through the installed IAndroidAssets service. The
 * service must therefore be installed before a stream can be opened.
 */
#include "desktop/zip_android_assets.h"
#include "platform/services/service.h"
#include "resource/file_system/android_file_system_stream.h"
#include "resource/file_system/container.h"
#include "resource/file_system/file_system_helper.h"
#include "sample/zip_writer.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::FileSystem {
namespace {

using namespace Testing;
using enum FileSystemAccess;
using Platform::IAndroidAssets;

TEST(AndroidStream, ReadsAContainerInsideThePackage) {
    const TempDirectory directory;
    DefaultFileSystemHelper helper;
    const std::string path = directory / "a.pak";
    {
        // Lives in a block of its own so that the container is gone before its file is read back.
        const auto container =
            FileSystem::Create(path, Write, helper.CreateFileSystemStream(path, Write, true), 4, 4);
        ASSERT_TRUE(container->WriteFile("first", Noise(70000)) &&
                    container->WriteFile("second", Hex("01 02")));
    }
    const Bytes stored = directory.Read("a.pak").value();
    // The slash binds tighter than the plus, so the directory and the file name are joined first.
    const std::string root = "jar:file://" + directory / "game.apk!/assets/";

    for (const auto method : {Sample::ZipMethod::Store, Sample::ZipMethod::Deflate}) {
        directory.Write("game.apk", Sample::MakeZip({{"assets/界/a.pak", stored}}, method));
        Platform::InstallService<IAndroidAssets>(
            Desktop::MakeZipAndroidAssets(directory / "game.apk"));
        const auto container = FileSystem::Load(
            path, Read, helper.CreateFileSystemStream(root + "界/a.pak", Read, false));
        // Reading second before first goes against the order of writing, so the stream cannot just
        // be read straight through. That matters most for deflated data, where a position cannot
        // be reached directly.
        EXPECT_EQ(container->ReadFile("second"), Hex("01 02"));
        EXPECT_TRUE(container->ReadFile("first") == Noise(70000));
    }

    AndroidFileSystemStream stream(root + "界/a.pak", Read, false);
    // The last 4096 bytes start with the content of second, hence the 1.
    stream.Seek(-4096, SeekOrigin::End);
    EXPECT_EQ(stream.ReadByte(), 1);
    EXPECT_EQ(stream.Length(), stored.size());
    // Moving past the end is no error; the next read just finds nothing.
    stream.Seek(1 << 20, SeekOrigin::Current);
    EXPECT_EQ(stream.TryReadByte(), std::nullopt);
    EXPECT_FAILS(stream.Position(), "Get position is not supported in AndroidFileSystemStream.");
    EXPECT_FAILS(stream.WriteByte(0), "WriteByte is not supported in AndroidFileSystemStream.");

    // These four calls fail for different reasons: the access, creating a file, a path without the
    // split flag, and an asset that is not in the package.
    EXPECT_FAILS(AndroidFileSystemStream(root + "a", ReadWrite, false),
                 "'ReadWrite' is not supported in AndroidFileSystemStream.");
    EXPECT_FAILS(AndroidFileSystemStream(root + "a", Read, true),
                 "Create new is not supported in AndroidFileSystemStream.");
    EXPECT_FAILS(AndroidFileSystemStream("jar:a", Read, false),
                 "Can not find split flag in full path.");
    EXPECT_FAILS(AndroidFileSystemStream(root + "a", Read, false),
                 "Open file '" + root + "a' from Android asset manager failure.");
}

TEST(AndroidStream, CopesWithAHostThatSkipsNothingAndReadsLittle) {
    // Nine bytes with the values 0 to 8, given out one per read whatever the buffer's size. The
    // buffer must not be empty, since its first byte is written even at the end.
    struct Input final : Platform::IAndroidInputStream {
        [[nodiscard]] std::int64_t Available() const override { return 9 - next; }
        // Reports no progress, so the stream has to move forward by reading.
        std::int64_t Skip(std::int64_t /*count*/) override { return 0; }
        void Reset() override { next = 0; }

        std::int64_t Read(ByteSpan buffer) override {
            buffer[0] = next;
            return next < 9 ? (++next, 1) : -1;
        }

        std::uint8_t next = 0;
    };
    struct Host final : IAndroidAssets, Platform::IAndroidAssetManager {
        [[nodiscard]] bool HasCurrentActivity() const override { return true; }
        IAndroidAssetManager* GetAssets() override { return this; }

        std::unique_ptr<Platform::IAndroidInputStream> Open(const std::string& /*name*/) override {
            return std::make_unique<Input>();
        }
    };
    // Must come before the service is installed, as it tests the failure without a host.
    EXPECT_FAILS(AndroidFileSystemStream("jar:!/assets/a", Read, false),
                 "Orvex player is invalid.");
    Platform::InstallService<IAndroidAssets>(std::make_unique<Host>());

    AndroidFileSystemStream stream("jar:!/assets/a", Read, false);
    // Reaching position 5 takes five single reads, and the three bytes after it need three more,
    // so Read has to go on until the buffer is full.
    stream.SetPosition(5);
    Bytes bytes(3);
    EXPECT_EQ(stream.Read(bytes), 3);
    EXPECT_EQ(bytes, Hex("05 06 07"));
}

}  // namespace
}  // namespace QL::FileSystem
