// libzip keeps the time_t that it was built with, which on a 32-bit target may have fewer bits than
// the system's. What it fills in is read here with the layout that this program was built with, so
// that a zip_stat_t laid out for another time_t shows a wrong CRC-32, time or method.

#include <cstdint>
#include <ctime>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include "desktop/zip_reader.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using ZipPointer = std::unique_ptr<zip_t, decltype(&zip_discard)>;

Bytes Patterned(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7) % 251 ^ (i >> 9));
    }
    return bytes;
}

TEST(ZipLibraryAbi, ReadsBackEachEntrysSizeCrcTimeAndMethodAsWritten) {
    const TempDirectory directory;
    const std::string path = directory / "written.zip";
    struct Entry {
        const char* name;
        Bytes contents;
        zip_int32_t method;
        std::time_t modified;  // even, as a zip keeps two seconds at a time
    };
    const Entry entries[] = {{"deflated.bin", Patterned(300'000), ZIP_CM_DEFLATE, 1'700'000'000},
                             {"stored.bin", Patterned(4'099), ZIP_CM_STORE, 1'234'567'890}};
    {
        int error = 0;
        ZipPointer zip(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error), &zip_discard);
        ASSERT_TRUE(zip) << error;
        for (const Entry& entry : entries) {
            zip_source_t* source =
                zip_source_buffer(zip.get(), entry.contents.data(), entry.contents.size(), 0);
            const zip_int64_t index = zip_file_add(zip.get(), entry.name, source, 0);
            ASSERT_GE(index, 0);
            const auto at = static_cast<zip_uint64_t>(index);
            ASSERT_EQ(zip_set_file_compression(zip.get(), at, entry.method, 0), 0);
            ASSERT_EQ(zip_file_set_mtime(zip.get(), at, entry.modified, 0), 0);
        }
        ASSERT_EQ(zip_close(zip.get()), 0);
        std::ignore = zip.release();
    }

    int error = 0;
    const ZipPointer zip(zip_open(path.c_str(), ZIP_RDONLY, &error), &zip_discard);
    ASSERT_TRUE(zip) << error;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        zip_stat_t status;
        ASSERT_EQ(zip_stat(zip.get(), entry.name, 0, &status), 0);
        constexpr zip_uint64_t Expected =
            ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
        EXPECT_EQ(status.valid & Expected, Expected);
        EXPECT_STREQ(status.name, entry.name);
        EXPECT_EQ(status.size, entry.contents.size());
        EXPECT_EQ(status.crc,
                  crc32(0, entry.contents.data(), static_cast<unsigned>(entry.contents.size())));
        EXPECT_EQ(status.mtime, entry.modified);
        EXPECT_EQ(status.comp_method, entry.method);
        EXPECT_EQ(status.encryption_method, ZIP_EM_NONE);
        if (entry.method == ZIP_CM_DEFLATE) {
            EXPECT_LT(status.comp_size, status.size);
        }
    }

    // The reader goes by the entry's length and method: a deflated entry read as stored would
    // give its compressed bytes, and going back in it would fail.
    const auto reader = Desktop::ZipReader::Open(path);
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        const auto stream = reader->OpenEntry(entry.name);
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->Length(), std::ssize(entry.contents));
        Bytes read(entry.contents.size());
        ASSERT_EQ(stream->Fill(read), read.size());
        EXPECT_EQ(read, entry.contents);
        stream->SetPosition(1'000);
        std::uint8_t byte = 0;
        ASSERT_EQ(stream->Read({&byte, 1}), 1U);
        EXPECT_EQ(byte, entry.contents[1'000]);
    }
}

}  // namespace
}  // namespace QL::Testing
