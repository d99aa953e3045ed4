/*
 * Builds an archive in memory with libzip: every file is added as a borrowed buffer, closing the
 * archive writes it into a growing source, and that source is then read back as the result.
 */
#include "sample/zip_writer.h"

#include <memory>
#include <stdexcept>

#include <zip.h>

namespace QL::Sample {
namespace {

void Check(bool hasWorked) {
    if (!hasWorked) {
        throw std::runtime_error("The zip could not be made.");
    }
}

void Add(zip_t* zip, const std::string& name, ByteView contents, ZipMethod method) {
    zip_source_t* source = zip_source_buffer(zip, contents.data(), contents.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
    }
    // Month 1 times 32 plus day 1 is 0x21. A fixed date keeps the time of the run out of the
    // bytes.
    constexpr zip_uint16_t FirstOfJanuary1980 = 0x21;
    Check(index >= 0 && zip_file_set_dostime(zip, index, 0, FirstOfJanuary1980, 0) == 0 &&
          zip_set_file_compression(
              zip, index, method == ZipMethod::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0);
}

}  // namespace

Bytes MakeZip(const Files& files, ZipMethod method) {
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> output(
        zip_source_buffer_create(nullptr, 0, 0, nullptr), &zip_source_free);
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(
        zip_open_from_source(output.get(), ZIP_TRUNCATE, nullptr), &zip_discard);
    Check(zip && !files.empty());
    // The archive drops its reference on closing; this one keeps the source readable afterwards.
    zip_source_keep(output.get());
    for (const auto& [name, contents] : files) {
        Add(zip.get(), name, contents, method);
    }
    Check(zip_close(zip.get()) == 0);
    // A successful close has already freed the archive, so it must not be discarded too.
    std::ignore = zip.release();

    zip_stat_t status;
    Check(zip_source_stat(output.get(), &status) == 0 && zip_source_open(output.get()) == 0);
    Bytes bytes(static_cast<std::size_t>(status.size));
    Check(zip_source_read(output.get(), bytes.data(), bytes.size()) == std::ssize(bytes));
    return bytes;
}

}  // namespace QL::Sample
