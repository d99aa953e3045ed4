/*
 * Checks the small utilities one by one: text formatting, type and name pairs, paths, random
 * numbers and the copying of records to and from bytes. Several of them keep state for the whole
 * process, such as the installed text helper, the seed and the cached block, so the order of steps
 * inside a test matters.
 */
#include <climits>
#include <filesystem>
#include <set>

#include "base/type_name_pair.h"
#include "base/utility/marshal.h"
#include "base/utility/path.h"
#include "base/utility/random.h"
#include "base/utility/text.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using namespace Utility;

// Three 4-byte fields without padding, so a record takes 12 bytes in the layout checks below.
struct Triple {
    std::int32_t a, b, c;
};

TEST(Text, FormatsThroughTheInstalledHelperEvenFromInsideAFormat) {
    struct Shouting final : ITextHelper {
        std::string Format(std::string_view format, Platform::FormatArguments arguments) override {
            // Formats with a default helper of its own. Going through Text::Format would lead back
            // into this method without end.
            return DefaultTextHelper().Format(format, arguments) + "!";
        }
    };
    const TypeNamePair pair(Platform::TypeOf<Triple>(), "x");
    EXPECT_EQ(Text::Format("<{0}>", pair), "<QL.Testing.Triple.x>");
    Text::SetTextHelper(std::make_shared<Shouting>());
    // The helper is entered twice: formatting the pair gives "QL.Testing.Triple.x!", and the outer
    // text then gets its own mark.
    EXPECT_EQ(Text::Format("<{0}>", pair), "<QL.Testing.Triple.x!>!");
}

TEST(TypeNamePair, ComparesTypeAndName) {
    const TypeNamePair unnamed(Platform::TypeOf<Triple>());
    EXPECT_EQ(unnamed, TypeNamePair(Platform::TypeOf<Triple>(), ""));
    EXPECT_NE(unnamed, TypeNamePair(Platform::TypeOf<Triple>(), "x"));
    EXPECT_NE(unnamed, TypeNamePair(Platform::TypeOf<int>()));
    EXPECT_EQ(unnamed.ToString(), "QL.Testing.Triple");
    EXPECT_FAILS(TypeNamePair().ToString(), "Type is invalid.");
}

TEST(Path, MakesAddressesOfLocalPaths) {
    // Backslashes become slashes. A path with a leading slash gets two more after "file:", a drive
    // path gets three, and a path that already has a scheme keeps it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/data/x/y.bundle", "file:///data/x/y.bundle"},
        {R"(C:\x\y)", "file:///C:/x/y"},
        {R"(jar:file:///a.apk!/assets\b)", "jar:file:///a.apk!/assets/b"},
    };
    for (const auto& [path, address] : cases) {
        EXPECT_EQ(Path::GetRemotePath(path), address);
    }
}

TEST(Path, RemovesOnlyDirectoriesWithoutFiles) {
    namespace fs = std::filesystem;
    const TempDirectory root;
    for (const char* name : {"tree/a/deep", "tree/z/deep", "outside/empty"}) {
        fs::create_directories(root / name);
    }
    root.Write("tree/m/file", {});
    // A walk that followed this link would delete outside/empty, which must survive the first
    // call.
    fs::create_directory_symlink(root / "outside", root / "tree/link");

    EXPECT_FALSE(Path::RemoveEmptyDirectory(root / "tree", false));
    // The empty branches sort before and after the one with the file, so finding a file must not
    // end the cleaning.
    EXPECT_FALSE(fs::exists(root / "tree/a") || fs::exists(root / "tree/z"));
    EXPECT_TRUE(fs::exists(root / "tree/m/file") && fs::exists(root / "outside/empty"));

    // With true the directory itself stays and only its empty children go. With false it goes too,
    // and a further call finds nothing and returns false.
    EXPECT_TRUE(Path::RemoveEmptyDirectory(root / "outside", true));
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    EXPECT_TRUE(Path::RemoveEmptyDirectory(root / "outside", false));
    EXPECT_FALSE(Path::RemoveEmptyDirectory(root / "outside", false));
    EXPECT_FAILS(Path::RemoveEmptyDirectory("", false), "Directory name is invalid.");
}

TEST(Random, KeepsToItsRangesAndRepeatsForASeed) {
    const auto draw = [](int seed) {
        Random::SetSeed(seed);
        // 21 is no multiple of 4 or 8, so a generator that fills whole words must also handle a
        // shorter rest.
        Bytes bytes(21);
        Random::GetRandomBytes(bytes);
        return std::tuple(bytes, Random::GetRandom(), Random::GetRandom(INT_MIN, INT_MAX));
    };
    EXPECT_EQ(draw(1), draw(1));
    EXPECT_NE(draw(1), draw(2));
    // A value above 127 shows that the upper half of the byte range is reached.
    EXPECT_GT(std::ranges::max(std::get<Bytes>(draw(1))), 127);

    std::set<int> integers;
    std::set<int> tenths;
    // The last draw left the seed at 1, so these draws are the same on each run and the sets can
    // be compared exactly.
    for (int i = 0; i < 500; ++i) {
        integers.insert(Random::GetRandom(-1, 2));
        tenths.insert(static_cast<int>(Random::GetRandomDouble() * 10));
    }
    // The upper bound is excluded: -1 to 2 yields -1, 0 and 1. Equal bounds, as in 5 to 5, yield
    // that bound.
    EXPECT_THAT(integers, ElementsAre(-1, 0, 1));
    EXPECT_THAT(tenths, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(Random::GetRandom(5, 5), 5);
    EXPECT_RAISES(Random::GetRandom(-1), std::invalid_argument);
}

TEST(Marshal, CopiesRecordsInTheirLayout) {
    Bytes bytes(16, 0xEE);
    // 12 bytes from index 4 end exactly at 16, and the first four bytes keep their filling.
    Marshal::StructureToBytes(Triple{1, 2, -1}, bytes, 4);
    EXPECT_EQ(bytes, Hex("EE EE EE EE 01 00 00 00 02 00 00 00 FF FF FF FF"));
    EXPECT_EQ(Marshal::BytesToStructure<Triple>(bytes, 4).c, -1);
    // Only 8 bytes are read, enough for a and b, so c stays zero.
    EXPECT_EQ(Marshal::BytesToStructure<Triple>(8, bytes, 4).c, 0);
    EXPECT_EQ(Marshal::StructureToBytes(std::int16_t{1}, 4), Hex("01 00 00 00"));

    // 5 + 12 = 17 is one byte more than the buffer has.
    EXPECT_FAILS(Marshal::StructureToBytes(Triple(), bytes, 5), "Result length is not enough.");
    EXPECT_FAILS(Marshal::StructureToBytes(Triple(), -1), "Structure size is invalid.");
    EXPECT_FAILS(Marshal::BytesToStructure<Triple>(bytes, -1), "Start index is invalid.");
    // INT_MAX plus the record size doesn't fit an int, so the length check must not wrap around.
    EXPECT_FAILS(Marshal::BytesToStructure<Triple>(bytes, INT_MAX), "Buffer length is not enough.");
}

TEST(Marshal, GrowsItsBlockInSteps) {
    // The cases share one block and depend on their order: 4097 needs a second step of 4096, and
    // the later 100 doesn't shrink it.
    for (const auto& [asked, size] : {std::pair(1, 4096), {4097, 8192}, {100, 8192}}) {
        Marshal::EnsureCachedHGlobalSize(asked);
        EXPECT_EQ(Marshal::CachedHGlobalSize(), size);
    }
    Marshal::FreeCachedHGlobal();
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 0);
    EXPECT_FAILS(Marshal::EnsureCachedHGlobalSize(-1), "Ensure size is invalid.");
}

}  // namespace
}  // namespace QL::Testing
