/*
 * Checks the container, one file that holds many, through its methods and byte by byte on the
 * disk. Its layout is a header of 20 bytes, entries of 12, name slots of 256, and then clusters of
 * 4096 from the next cluster boundary. An entry ties a name slot to a run of clusters, and slot -1
 * marks a free run. Store writes such files by hand and StoredEntries reads the entries back, so
 * reading, writing and repair are held against fixed bytes. One writer may have the file open at a
 * time, so a test closes its container before it opens another for writing.
 */
#include "resource/file_system/container.h"

#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "base/utility/converter.h"
#include "core/framework_entry.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"
#include "platform/scene/scene_object.h"
#include "resource/file_system/file_system_manager.h"
#include "support/checks.h"
#include "support/faulty_disk.h"
#include "support/temp_directory.h"

namespace QL::FileSystem {
namespace {

using namespace Testing;
using enum FileSystemAccess;
using Files = std::map<std::string, Bytes>;

/// A block entry as it is stored: name slot, cluster, length.
using Entry = std::array<std::int32_t, 3>;
using Entries = std::vector<Entry>;

Bytes Filled(std::size_t length, char with) {
    return ToBytes(std::string(length, with));
}

// value() throws if a listed file cannot be found by its name. As a map, the result compares equal
// whatever the order of the entries.
Files ReadAll(const IFileSystem& container) {
    Files files;
    for (const FileInfo& info : container.GetAllFileInfos()) {
        files[info.Name()] = container.ReadFile(info.Name()).value();
    }
    return files;
}

class Container : public testing::Test {
protected:
    // With the defaults the tables take 20 + 16 * 12 + 8 * 256 = 2260 bytes, so data begins at
    // cluster 1.
    std::unique_ptr<FileSystem> Create(int maxFiles = 8, int maxBlocks = 16) {
        return FileSystem::Create(path, ReadWrite,
                                  std::make_unique<CommonFileSystemStream>(path, ReadWrite, true),
                                  maxFiles, maxBlocks);
    }

    // Read access works beside an open writer, so tests use it to compare the disk with the
    // container in memory.
    std::unique_ptr<FileSystem> Load(FileSystemAccess access = Read) {
        return FileSystem::Load(path, access,
                                std::make_unique<CommonFileSystemStream>(path, access, false));
    }

    [[nodiscard]] Bytes Stored() const { return directory.Read("a.pak").value(); }

    // The count is at byte 16 and the entries follow at byte 20. They can be copied as they lie,
    // since an Entry is three 32-bit numbers without padding. Free runs and unused entries are
    // included.
    [[nodiscard]] Entries StoredEntries() const {
        const Bytes file = Stored();
        Entries entries(Utility::Converter::GetInt32(file, 16));
        std::memcpy(entries.data(), &file[20], entries.size() * sizeof(Entry));
        return entries;
    }

    /// By hand: 3 name slots, 6 entries, the key 01 02 03 04, and clusters filled with their
    /// number.
    void Store(const Entries& entries, const std::vector<std::string>& maskedNames) const {
        // Names begin at 20 + 6 * 12 = 92, and 3 * 256 bytes more end the tables at 860, inside
        // cluster 0. More than 6 entries would run into the names.
        Bytes file = Hex("47 46 46 00  01 02 03 04  03 00 00 00  06 00 00 00");
        file.resize(4096);
        file[16] = static_cast<std::uint8_t>(entries.size());
        std::memcpy(&file[20], entries.data(), entries.size() * sizeof(Entry));
        for (std::size_t slot = 0; slot < maskedNames.size(); ++slot) {
            std::ranges::copy(Hex(maskedNames[slot]), &file[92 + 256 * slot]);
        }
        // resize fills only the bytes it adds, so clusters 1 to 4 hold their own number, and the
        // file is 5 clusters long.
        for (std::uint8_t cluster = 1; cluster <= 4; ++cluster) {
            file.resize(file.size() + 4096, cluster);
        }
        directory.Write("a.pak", file);
    }

    // A length byte, then the characters XORed with the key's bytes in turn: the letter a is hex
    // 61, and 61 XOR 01 is 60. Bytes after the length, such as the last FF below, are not part of
    // the name.
    static constexpr const char* NameA = "01 60";
    static constexpr const char* NameHello = "05 69 67 6F 68 6E FF";

    TempDirectory directory;
    // Must stay after directory, from which it is initialised.
    const std::string path = directory / "a.pak";
};

TEST_F(Container, ReadsItsStoredForm) {
    // The 4097 bytes of hello fill cluster 3 and one byte of cluster 4. Clusters 1 and 2 are a
    // free run, and a is empty and owns no cluster.
    Store({{2, 3, 4097}, {-1, 1, 8192}, {0, 0, 0}}, {NameA, "", NameHello});
    const auto container = Load();
    Bytes hello = Filled(4096, 3);
    hello.push_back(4);
    EXPECT_EQ(ReadAll(*container), (Files{{"a", {}}, {"hello", hello}}));
    EXPECT_EQ(container->GetFileInfo("hello").Offset(), 12288);
    EXPECT_FALSE(container->GetFileInfo("Hello").IsValid());

    // Segments are cut at the file's end: from 4095 there are 2 bytes left of the 9 asked for, and
    // from 5000 none. Only a missing file gives no value.
    EXPECT_EQ(container->ReadFileSegment("hello", 4095, 9), Hex("03 04"));
    EXPECT_EQ(container->ReadFileSegment("hello", 5000, 9), Bytes());
    EXPECT_EQ(container->ReadFile("none"), std::nullopt);
    Bytes buffer(5, 9);
    // This puts 2 bytes at index 1 and the next call one at index 4, so the 09 at 0 and 3 must
    // survive.
    EXPECT_EQ(container->ReadFileSegment("hello", 4095, buffer, {.startIndex = 1}), 2);
    EXPECT_EQ(container->ReadFile("hello", buffer, {.startIndex = 4, .length = 1}), 1);
    EXPECT_EQ(buffer, Hex("09 03 04 09 03"));
    Platform::MemoryStream copy;
    EXPECT_EQ(container->ReadFile("hello", copy), 4097);
    EXPECT_EQ(copy.Contents(), hello);
    EXPECT_TRUE(container->SaveAsFile("hello", directory / "out/hello"));
    EXPECT_EQ(directory.Read("out/hello"), hello);

    // A copy from a file that ends before its last byte counts what there was.
    std::filesystem::resize_file(path, 16384);
    EXPECT_RAISES(container->ReadFile("hello"), Platform::EndOfStreamError);
    Platform::MemoryStream cut;
    EXPECT_EQ(container->ReadFile("hello", cut), 4096);
    EXPECT_EQ(cut.Contents(), Filled(4096, 3));
    EXPECT_EQ(container->ReadFileSegment("hello", 4094, cut, 3), 2);
    EXPECT_EQ(container->ReadFileSegment("hello", 4094, buffer, {.startIndex = 1}), 2);
    EXPECT_EQ(container->ReadFileSegment("hello", 4096, buffer), 0);
    // A copy that falls short leaves nothing behind, not even the good file saved under this name
    // before.
    EXPECT_FALSE(container->SaveAsFile("hello", directory / "out/hello"));
    EXPECT_EQ(directory.Read("out/hello"), std::nullopt);
}

TEST_F(Container, WritesItsStoredForm) {
    // Old content under the path, none of which may remain in the new tables.
    directory.Write("a.pak", Noise(5000));
    auto container = Create(16384, 262144);
    Bytes file = Stored();
    // The names start at 20 + 262144 * 12 = 3145748, and 16384 * 256 bytes more make 7340052.
    // Rounded up, that is 1793 clusters or 7344128 bytes, so the first data cluster is 1793.
    ASSERT_EQ(file.size(), 7344128);
    // The key is kept for the name check and zeroed in the copy, so the test does not depend on
    // its value.
    const Bytes key(&file[4], &file[8]);
    std::fill_n(&file[4], 4, 0);
    EXPECT_EQ(Bytes(&file[0], &file[20]),
              Hex("47 46 46 00 0 0 0 0  00 40 00 00  00 00 04 00  0 0 0 0"));
    EXPECT_EQ(std::count(file.begin() + 20, file.end(), 0), file.size() - 20);
    // A container without entries is not loaded: the result is null, not an exception.
    EXPECT_EQ(Load(), nullptr);

    ASSERT_TRUE(container->WriteFile("hello", Hex("2A")));
    file = Stored();
    ASSERT_EQ(file.size(), 7348224);
    EXPECT_EQ(StoredEntries(), (Entries{{0, 1793, 1}}));
    EXPECT_EQ(file[7344128], 0x2A);
    // The first name slot: its length, then the letters, the fifth of which meets the key's first
    // byte again.
    EXPECT_EQ(file[3145748], 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(file[3145749 + i] ^ key[i % 4], "hello"[i]);
    }

    ASSERT_TRUE(container->DeleteFile("hello"));
    // Deleting clears the name's length byte and turns the entry into slot -1, still at cluster
    // 1793 (01 07), with its length of 1 rounded up to 4096. The other name bytes and the data
    // stay on the disk.
    file[3145748] = 0;
    std::ranges::copy(Hex("FF FF FF FF 01 07 00 00 00 10"), &file[20]);
    EXPECT_TRUE(Stored() == file);
}

TEST_F(Container, GivesEachFileTheBestFittingRunAndMergesWhatIsFreed) {
    const auto container = Create(8, 12);
    const auto write = [&](const char* name, std::size_t length) {
        EXPECT_TRUE(container->WriteFile(name, Noise(length))) << name;
        return container->GetFileInfo(name).Offset() / 4096;
    };
    // Puts a in clusters 1-2, x in 3, b in 4-6, y in 7, c in 8-9 and z in 10-11. x, y and z keep
    // the three runs freed below from merging.
    for (const auto& [name, length] :
         {std::pair("a", 8192), {"x", 1}, {"b", 12288}, {"y", 4096}, {"c", 8192}, {"z", 4097}}) {
        write(name, length);
    }
    for (const char* name : {"c", "b", "a"}) {
        container->DeleteFile(name);
    }
    // 10000 bytes need 3 clusters, just b's old run. 3000 need 1, and of the runs at 8 and 1, both
    // of 2 clusters, c's at 8 was freed first; cluster 9 stays free. 20000 need 5, which no run
    // has, so they go to the end at 12.
    EXPECT_EQ(write("exact", 10000), 4);
    EXPECT_EQ(write("split", 3000), 8) << "Of two equal runs, the one freed first.";
    EXPECT_EQ(write("append", 20000), 12);
    // Name slots return to use in the order they were freed: 4 from c, 2 from b, 0 from a. The
    // split-off cluster 9 has a new entry.
    EXPECT_EQ(StoredEntries(), (Entries{{-1, 1, 8192},
                                        {1, 3, 1},
                                        {4, 4, 10000},
                                        {3, 7, 4096},
                                        {2, 8, 3000},
                                        {5, 10, 4097},
                                        {-1, 9, 4096},
                                        {0, 12, 20000}}));

    // Cluster 9 fits closer than the run 1-2. The old cluster 3 then joins 1-2, and with y and
    // exact deleted the run covers clusters 1-7, which is 28672 bytes.
    EXPECT_EQ(write("x", 2), 9) << "Never over its own old data.";
    container->DeleteFile("y");
    container->DeleteFile("exact");
    write("empty", 0);
    // Merging leaves unused entries of -1, 0, 0 for later files. The empty file sits in such an
    // entry and owns no cluster.
    EXPECT_EQ(StoredEntries(), (Entries{{3, 0, 0},
                                        {-1, 0, 0},
                                        {-1, 1, 28672},
                                        {-1, 0, 0},
                                        {2, 8, 3000},
                                        {5, 10, 4097},
                                        {1, 9, 2},
                                        {0, 12, 20000}}));
    EXPECT_EQ(Stored().size(), 17 * 4096);
}

TEST_F(Container, SaysNoWhenItIsFullOrTheSourceFallsShort) {
    // Promises 8192 bytes and delivers none, so the write can only find out while it copies.
    struct ShortStream final : Platform::PositionedStream {
        std::size_t Read(ByteSpan /*buffer*/) override { return 0; }
        void Write(ByteView /*bytes*/) override {}
        [[nodiscard]] std::int64_t Length() const override { return 8192; }
    } shortSource;

    const auto container = Create(2, 3);
    ASSERT_TRUE(container->WriteFile("a", Filled(1, 'a')));
    EXPECT_FALSE(container->WriteFile("a", shortSource));
    EXPECT_FALSE(container->WriteFile("a", std::filesystem::path(directory / "missing")));
    directory.Write("source", Filled(8192, 'b'));
    ASSERT_TRUE(container->WriteFile("b", std::filesystem::path(directory / "source")));
    EXPECT_EQ(Stored().size(), 4 * 4096) << "The failed write gave its run back.";
    {
        // Inside this block the file cannot grow past 4 clusters. A replacement needs a new
        // cluster before the old one is given up, so it fails and a keeps its content.
        const FullDisk fullDisk(4 * 4096);
        EXPECT_FALSE(container->WriteFile("a", Filled(1, 'A')));
    }
    EXPECT_FALSE(container->WriteFile("c", Bytes())) << "No name slot.";
    // b moves to a new run and its old 2 clusters become free, so a, b and the free run use all 3
    // entries. Splitting that run, or adding one for 9000 bytes, would need a fourth.
    ASSERT_TRUE(container->WriteFile("b", Filled(1, 'B')));
    EXPECT_FALSE(container->WriteFile("a", Filled(1, 'A'))) << "No entry for the rest of the run.";
    EXPECT_FALSE(container->WriteFile("a", Filled(9000, 'A'))) << "No entry for a new run.";
    // The first target exists and the second source does not; both are answered with false, not
    // with an exception.
    EXPECT_FALSE(container->RenameFile("a", "b") || container->RenameFile("c", "d"));
    EXPECT_TRUE(container->RenameFile("a", "a"));
    EXPECT_EQ(ReadAll(*Load()), (Files{{"a", Filled(1, 'a')}, {"b", Filled(1, 'B')}}));
}

TEST_F(Container, RefusesBadArgumentsAndTheWrongAccessWithoutAChange) {
    // The longest name there can be: its length is stored in one byte, and with that byte it fills
    // a slot of 256.
    const std::string longest(255, 'n');
    ASSERT_TRUE(Create()->WriteFile(longest, Hex("01")));
    const Bytes before = Stored();
    Bytes buffer(4);
    std::string wide;
    // 86 characters of 3 bytes in UTF-8 make 258 bytes, too many for a slot. This limit has its
    // own message, unlike the 256 one-byte characters tried below.
    for (int i = 0; i < 86; ++i) {
        wide += "界";
    }

    struct WriteOnly final : Platform::PositionedStream {
        std::size_t Read(ByteSpan /*buffer*/) override { return 0; }
        void Write(ByteView /*bytes*/) override {}
        [[nodiscard]] std::int64_t Length() const override { return 1; }
        [[nodiscard]] bool CanRead() const override { return false; }
    } writeOnly;
    Platform::ViewStream readOnly(buffer);

    // Write access still knows the names, so HasFile works, but the contents are refused.
    auto writer = Load(Write);
    EXPECT_TRUE(writer->HasFile(longest));
    EXPECT_FAILS(writer->WriteFile("a", writeOnly), "Stream is not readable.");
    EXPECT_FAILS(writer->ReadFile(longest), "File system is not readable.");
    EXPECT_FAILS(writer->WriteFile("", buffer), "Name is invalid.");
    EXPECT_FAILS(writer->WriteFile(longest + "n", buffer), "Name '" + longest + "n' is too long.");
    EXPECT_FAILS(writer->WriteFile(wide, buffer), "String '" + wide + "' is too long.");
    EXPECT_FAILS(writer->RenameFile(longest, wide), "String '" + wide + "' is too long.");
    // Start 2 and length 3 would reach 5 in a buffer of 4.
    EXPECT_FAILS(writer->WriteFile("a", buffer, {2, 3}), "Start index or length is invalid.");
    EXPECT_RAISES(Load(ReadWrite), std::system_error) << "One writer at a time.";

    // A reader may open beside the writer. Once the writer is gone, this reader keeps new writers
    // out, but not other readers.
    const auto reader = Load(Read);
    writer.reset();
    EXPECT_RAISES(Load(ReadWrite), std::system_error) << "No writer while it is read.";
    EXPECT_NE(Load(Read), nullptr);
    EXPECT_FAILS(reader->ReadFile(longest, readOnly), "Stream is not writable.");
    EXPECT_FAILS(reader->WriteFile("a", buffer), "File system is not writable.");
    EXPECT_FAILS(reader->DeleteFile(longest), "File system is not writable.");
    EXPECT_FAILS(reader->RenameFile(longest, "a"), "File system is not writable.");
    EXPECT_FAILS(reader->ReadFileSegment(longest, -1, 1), "Index is invalid.");
    EXPECT_FAILS(reader->ReadFileSegment(longest, 0, -1), "Length is invalid.");
    EXPECT_FAILS(reader->ReadFile(longest, buffer, {5}), "Start index or length is invalid.");
    EXPECT_EQ(Stored(), before);
}

TEST_F(Container, WithTablesThatMakeNoSenseDoesNotLoad) {
    constexpr int Max = std::numeric_limits<int>::max();
    // In order: a slot beyond the 3 there are, data in the cluster of the tables, a negative
    // cluster, a run from the last cluster into one past the end, a negative length, and a cluster
    // and a length at the integer limit. Cluster (1 << 20) + 1 lies at 4 GiB + 4096, which cut to
    // 32 bits would pass for cluster 1. The last two are a cluster shared by two names and two
    // slots with the same name.
    const Entries cases[] = {{{3, 1, 1}},
                             {{0, 0, 1}},
                             {{0, -1, 1}},
                             {{0, 4, 4097}},
                             {{0, 1, -1}},
                             {{0, Max, 1}},
                             {{0, 1, Max}},
                             {{0, (1 << 20) + 1, 1}},
                             {{0, 1, 4097}, {1, 2, 1}},
                             {{0, 1, 1}, {2, 2, 1}}};
    for (const Entries& entries : cases) {
        Store(entries, {NameA, NameHello, NameA});
        EXPECT_RAISES(Load(), FrameworkException) << testing::PrintToString(entries);
    }
    // Only a header, whose largest 32-bit numbers must not overflow when the size of the tables is
    // worked out. With less than a header, as below, the result is null.
    directory.Write("a.pak", Hex("47 46 46 00 0 0 0 0  FF FF FF 7F  FF FF FF 7F  FF FF FF 7F"));
    EXPECT_FAILS(Load(), "The container is shorter than its tables.");
    directory.Write("a.pak", Hex("47 46 46 00"));
    EXPECT_EQ(Load(), nullptr);
}

TEST_F(Container, ReachesFilesBeyondTwoAndFourGibibytesInASparseFile) {
    constexpr std::int64_t TwoGiB = std::int64_t{1} << 31;
    constexpr std::int64_t FourGiB = std::int64_t{1} << 32;
    // Two files of the longest run fill the clusters up to 4 GiB, and a third lies across it.
    constexpr auto HighCluster = static_cast<std::int32_t>(TwoGiB / ClusterSize);
    // MaxRunLength is 2 GiB less one cluster, so a ends at 2 GiB and hello, which starts there,
    // one cluster before 4 GiB. From there the 5000 bytes of b reach 904 bytes past 4 GiB.
    constexpr auto AcrossCluster = static_cast<std::int32_t>(FourGiB / ClusterSize - 1);
    const Entries entries = {
        {0, 1, MaxRunLength}, {1, HighCluster, MaxRunLength}, {2, AcrossCluster, 5000}};
    const Bytes lowEnd = Noise(16);
    const Bytes highStart = Noise(16);
    const Bytes highEnd = Noise(16);
    const Bytes across = Noise(5000);
    {
        // 5 name slots and 8 entries, 3 of them in use, so the names start at 20 + 8 * 12 = 116.
        Bytes tables = Hex("47 46 46 00  01 02 03 04  05 00 00 00  08 00 00 00  03 00 00 00");
        tables.resize(4096);
        std::memcpy(&tables[20], entries.data(), entries.size() * sizeof(Entry));
        for (std::size_t slot = 0; const char* name : {NameA, NameHello, "01 63"}) {
            std::ranges::copy(Hex(name), &tables[116 + 256 * slot++]);
        }
        // Only what is written takes room on the disk.
        Platform::FileStream file(path, Platform::FileMode::Create);
        using Piece = std::pair<std::int64_t, const Bytes*>;
        for (const auto& [offset, bytes] : {Piece{0, &tables},
                                            {TwoGiB - 16, &lowEnd},
                                            {TwoGiB, &highStart},
                                            {FourGiB - 4096 - 16, &highEnd},
                                            {FourGiB - 4096, &across}}) {
            file.SetPosition(offset);
            file.Write(*bytes);
        }
    }

    auto container = Load(ReadWrite);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetFileInfo("hello").Offset(), TwoGiB);
    EXPECT_EQ(container->GetFileInfo("b").Offset(), FourGiB - 4096);
    // The ends of the runs are where an offset cut to 32 bits would show. Of the 100 bytes asked
    // for below, 16 are left.
    EXPECT_EQ(container->ReadFileSegment("a", MaxRunLength - 16, 16), lowEnd);
    EXPECT_EQ(container->ReadFileSegment("hello", 0, 16), highStart);
    EXPECT_EQ(container->ReadFileSegment("hello", MaxRunLength - 16, 100), highEnd);
    EXPECT_EQ(container->ReadFile("b"), across);
    ASSERT_TRUE(container->SaveAsFile("b", directory / "b"));
    EXPECT_EQ(directory.Read("b"), across);

    // No run is free, so new files go past the end, and a replaced one leaves a run behind.
    ASSERT_TRUE(container->WriteFile("c", Filled(3000, 'c')));
    // c has taken the cluster after b, so the new b goes behind c. Only then are the 2 clusters of
    // the old b free, and d fills them.
    ASSERT_TRUE(container->WriteFile("b", Filled(4097, 'b')));
    ASSERT_TRUE(container->WriteFile("d", Filled(8000, 'd')));
    ASSERT_TRUE(container->DeleteFile("a"));
    // Closed first, so that what follows rests on the disk alone.
    container.reset();

    const auto reloaded = Load();
    ASSERT_NE(reloaded, nullptr);
    std::map<std::string, std::int64_t> offsets;
    for (const FileInfo& info : reloaded->GetAllFileInfos()) {
        offsets[info.Name()] = info.Offset();
    }
    EXPECT_EQ(offsets, (std::map<std::string, std::int64_t>{{"b", FourGiB + 2 * 4096},
                                                            {"c", FourGiB + 4096},
                                                            {"d", FourGiB - 4096},
                                                            {"hello", TwoGiB}}));
    EXPECT_EQ(reloaded->ReadFile("b"), Filled(4097, 'b'));
    EXPECT_EQ(reloaded->ReadFile("c"), Filled(3000, 'c'));
    EXPECT_EQ(reloaded->ReadFile("d"), Filled(8000, 'd'));
    EXPECT_EQ(reloaded->ReadFileSegment("hello", MaxRunLength - 16, 16), highEnd);
}

TEST_F(Container, ThatAnotherWriterLeftInMidChangeIsPutRight) {
    // In each case a must come out as 2 bytes of cluster 1. Zeroed entries look like empty files
    // in slot 0 but must not pass for a. Of two entries for one slot the longer is kept. An entry
    // whose slot has no name is free, here clusters 2-4. Free runs give way where they cover a
    // file, overlap or lie past the end.
    const std::pair<const char*, Entries> cases[] = {
        {"counted but zeroed", {{0, 0, 0}, {0, 1, 2}, {0, 0, 0}}},
        {"both sides of a replacement", {{0, 1, 2}, {0, 2, 1}}},
        {"name cleared first", {{0, 1, 2}, {1, 2, 9000}}},
        {"free runs that overlap", {{0, 1, 2}, {-1, 1, 8192}, {-1, 2, 4096}, {-1, 9, 4096}}}};
    for (const auto& [state, entries] : cases) {
        SCOPED_TRACE(state);
        Store(entries, {NameA});
        const auto container = Load(ReadWrite);
        EXPECT_EQ(ReadAll(*container), (Files{{"a", Hex("01 01")}}));
        // These 3 clusters fit into 2-4, so the file stays at 5 only if the repair found them all
        // free.
        ASSERT_TRUE(container->WriteFile("b", Noise(3 * 4096)));
        EXPECT_EQ(Stored().size(), 5 * 4096) << "No cluster is lost.";
        EXPECT_EQ(ReadAll(*Load()), (Files{{"a", Hex("01 01")}, {"b", Noise(3 * 4096)}}));
    }

    // Whichever change comes first, and however far it gets, the shorter twin is gone before it.
    const std::function<void(IFileSystem&)> changes[] = {
        [](IFileSystem& c) { c.DeleteFile("a"); }, [](IFileSystem& c) { c.RenameFile("a", "b"); },
        [](IFileSystem& c) { std::ignore = c.WriteFile("b", Noise(10)); }};
    for (const auto& change : changes) {
        Store({{0, 1, 2}, {0, 2, 1}}, {NameA});
        // One write passes and the next fails, and the one that passes must free the shorter
        // entry. Were the longer freed first and the change cut short there, the next load would
        // give a the shorter content.
        DiskFault fault{.writesLeft = 1};
        const auto container =
            FileSystem::Load(path, ReadWrite, std::make_unique<FaultyStream>(path, fault));
        EXPECT_THROW(change(*container), std::system_error);
        EXPECT_THAT(StoredEntries(),
                    ElementsAre(Entry{0, 1, 2}, ElementsAre(-1, testing::_, testing::_)));
    }
}

TEST_F(Container, SurvivesTheFailureOfAnyWrite) {
    // Entry 339 and name slot 13 lie across the ends of pages, and both come into play.
    {
        // Entry 339 starts at 20 + 339 * 12 = 4088, and slot 13 at 20 + 400 * 12 + 13 * 256 =
        // 8148. The files fill entries 0 to 338, so the next new entry is 339. Files 0 to 14 have
        // 2 clusters each, and the others none.
        const auto container = Create(350, 400);
        for (int i = 0; i < 339; ++i) {
            ASSERT_TRUE(
                container->WriteFile(std::to_string(i), Filled(i < 15 ? 5000 : 0, char(i))));
        }
        // Frees the runs on both sides of 4, so that freeing 4 has to merge both ways.
        container->DeleteFile("3");
        container->DeleteFile("5");
    }
    const Bytes start = Stored();
    const Files before = ReadAll(*Load());

    // These append a run, split a free one, need none, replace a file by a longer, a shorter and
    // an empty one, delete between free neighbours, and rename, the last time to a name that fills
    // its slot.
    const std::function<bool(IFileSystem&)> changes[] = {
        [](IFileSystem& c) { return c.WriteFile("appended", Noise(9000)); },
        [](IFileSystem& c) { return c.WriteFile("split", Noise(10)); },
        [](IFileSystem& c) { return c.WriteFile("empty", Bytes()); },
        [](IFileSystem& c) { return c.WriteFile("4", Noise(9000)); },
        [](IFileSystem& c) { return c.WriteFile("4", Noise(1)); },
        [](IFileSystem& c) { return c.WriteFile("1", Bytes()); },
        [](IFileSystem& c) { return c.DeleteFile("4"); },
        [](IFileSystem& c) { return c.RenameFile("1", "renamed"); },
        [](IFileSystem& c) { return c.RenameFile("13", std::string(255, 'n')); }};

    for (const auto& change : changes) {
        directory.Write("a.pak", start);
        // Made once without faults, to learn the one state besides the old that a failed change
        // may leave.
        ASSERT_TRUE(change(*Load(ReadWrite)));
        const Files after = ReadAll(*Load());

        // Ends when the change has as many writes as it needs; writesLeft grows by one every four
        // rounds.
        for (int round = 0;; ++round) {
            SCOPED_TRACE(testing::Message()
                         << "change " << &change - changes << ", round " << round);
            directory.Write("a.pak", start);
            // Four rounds share a count, torn or not and fatal or not. Round 5 lets 1 write
            // through, tears, and is fatal.
            DiskFault fault{
                .writesLeft = round / 4, .tears = round % 2 == 1, .isFatal = round % 4 < 2};
            auto container =
                FileSystem::Load(path, ReadWrite, std::make_unique<FaultyStream>(path, fault));
            bool hasSucceeded = false;
            // hasSucceeded stays false when the change throws, so an exception and a false both
            // count as failure. Success must then mean that no fault struck, and failure that one
            // did.
            std::ignore = FailureOf<std::system_error>([&] { hasSucceeded = change(*container); });
            ASSERT_NE(hasSucceeded, fault.hasStruck);
            if (hasSucceeded) {
                break;
            }
            // Such an entry would look like an empty file in slot 0, so a failed change may not
            // leave one for the next load to repair.
            ASSERT_THAT(StoredEntries(), testing::Not(testing::Contains(Entry{0, 0, 0})));
            Files files = ReadAll(*Load());
            ASSERT_TRUE(files == before || files == after);

            // Work goes on, in the same process or the next, and over whatever clusters are free.
            if (fault.isFatal) {
                // Dropped before the load, as there can be one writer. After a fault that is not
                // fatal, the same object must carry on with its own view of what is free.
                container.reset();
                container = Load(ReadWrite);
            }
            // If a cluster in use were taken for free, these writes would damage another file, and
            // the comparison below would show it. The model is updated within the argument.
            for (const char* name : {"p", "q", "r", "s", "4"}) {
                ASSERT_TRUE(container->WriteFile(name, files[name] = Filled(5000, *name)));
            }
            ASSERT_TRUE(ReadAll(*container) == files && ReadAll(*Load()) == files);
        }
    }
}

TEST_F(Container, KeepsEveryFileWholeWhileThreadsChangeAndReadIt) {
    const auto container = Create(64, 256);
    // One model per thread. Names begin with the thread's number, so no two threads share a file,
    // and each model holds whatever the order of the steps.
    std::array<Files, 3> models;
    {
        std::vector<std::jthread> threads;
        threads.reserve(models.size());
        for (Files& files : models) {
            // The capture is made before the thread is added, so seed is 0, 1 and 2.
            threads.emplace_back([&, seed = threads.size()] {
                std::mt19937 random(seed);
                for (int step = 0; step < 500; ++step) {
                    // 12 names for each of 3 threads are at most 36 files, within the 64 slots.
                    const std::string name = Platform::Format("{0}/{1}", seed, random() % 12);
                    if (random() % 3 == 0) {
                        EXPECT_EQ(container->DeleteFile(name), files.erase(name) == 1);
                    } else {
                        files[name] = Filled(random() % 5 * 3000, static_cast<char>(step));
                        EXPECT_TRUE(container->WriteFile(name, files[name]));
                        EXPECT_EQ(container->ReadFile(name), files[name]);
                    }
                }
            });
        }
    }
    // The threads were joined at the end of the block, so the models can be read. No name is in
    // two of them, so merging loses none.
    models[0].merge(models[1]);
    models[0].merge(models[2]);
    EXPECT_TRUE(ReadAll(*Load()) == models[0]);
    // 36 files of up to 3 clusters need at most 108, and the tables 5. The roughly 1000 writes, at
    // 1.8 clusters on average, would take far more than 200 without reuse.
    EXPECT_LT(Stored().size(), 200 * 4096) << "Freed clusters are used again.";
}

TEST_F(Container, IsKeptByItsModuleUnderItsRegularPath) {
    auto& manager = FrameworkEntry::GetModule<IFileSystemManager>();
    EXPECT_FAILS(manager.LoadFileSystem(path, Read), "File system helper is invalid.");
    auto& helper = Platform::SceneObject::Create().AddComponent<DefaultFileSystemHelper>();
    manager.SetFileSystemHelper(&helper);
    EXPECT_FAILS(manager.CreateFileSystem(path, Read, 1, 1), "Access read is invalid.");

    // The backslash is turned into a slash, so the container is found under path and cannot be
    // loaded a second time.
    auto container = manager.CreateFileSystem(directory.Path() + "\\a.pak", ReadWrite, 2, 2);
    EXPECT_EQ(manager.GetFileSystem(path), container);
    EXPECT_FAILS(manager.LoadFileSystem(path, Read),
                 "File system '" + path + "' is already exist.");
    // With false the file stays on the disk. The closed object can still be called, but refuses.
    manager.DestroyFileSystem(*container, false);
    EXPECT_FAILS(container->HasFile("a"), "File system '" + path + "' is closed.");
    // The file has no entries yet, so it does not load, and the manager reports that as a failure.
    EXPECT_FAILS(manager.LoadFileSystem(path, Read), "Load file system '" + path + "' failure.");

    container = manager.CreateFileSystem(path, Write, 2, 2);
    ASSERT_TRUE(container->WriteFile("a", Hex("01")));
    manager.DestroyFileSystem(*container, false);
    // Refused before the file is touched, since the load below still finds a.
    EXPECT_FAILS(manager.CreateFileSystem(path, Write, 2, 1),
                 "Max file count can not larger than max block count.");
    EXPECT_TRUE(manager.LoadFileSystem(path, Read)->HasFile("a"));
    // This is the object closed above; that its path is open again in a new one does not make it
    // valid.
    EXPECT_FAILS(manager.DestroyFileSystem(*container, true), "File system is invalid.");

    manager.DestroyFileSystem(*manager.CreateFileSystem(directory / "b.pak", Write, 1, 1), true);
    EXPECT_EQ(directory.Read("b.pak"), std::nullopt);
    {
        // Even 1 entry and 1 name slot need 20 + 12 + 256 = 288 bytes, so the tables do not fit.
        const FullDisk fullDisk(100);
        EXPECT_FAILS(manager.CreateFileSystem(directory / "c", Write, 1, 1),
                     "Create file system '" + directory / "c" + "' failure.");
    }
    // Only the container loaded last counts; destroyed and failed ones are not kept.
    EXPECT_EQ(manager.Count(), 1);

    // Once the helper is gone the manager answers as it did before one was set, while containers
    // that are already open can still be found.
    helper.Destroy();
    StepFrames();
    EXPECT_FAILS(manager.LoadFileSystem("d", Read), "File system helper is invalid.");
    container = manager.GetFileSystem(path);
    // Closes the open container: calls on it raise from now on, but its file can be loaded again.
    FrameworkEntry::Shutdown();
    EXPECT_RAISES(container->FileCount(), FrameworkException);
    EXPECT_NE(Load(), nullptr);
}

}  // namespace
}  // namespace QL::FileSystem
