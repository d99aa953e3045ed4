/*
 * Loads arbitrary bytes as a file container and, when that succeeds, edits it and checks the
 * result against a plain map of names to contents. Both the live container and one loaded afresh
 * from the same bytes must match the map.
 */
#include <algorithm>
#include <map>

#include "base/framework_exception.h"
#include "fuzzer.h"
#include "platform/runtime/memory_stream.h"
#include "resource/file_system/container.h"
#include "sample/memory_file_system_stream.h"

namespace QL::FileSystem {
namespace {

using Fuzz::Require;
using Files = std::map<std::string, Bytes>;

// Works on the caller's bytes, so they must outlive the container; the reload in Change relies on
// finding the edits there.
std::unique_ptr<FileSystem> Load(Platform::MemoryStream& bytes) {
    return FileSystem::Load("fuzz.pak", FileSystemAccess::ReadWrite,
                            std::make_unique<Sample::MemoryFileSystemStream>(bytes));
}

Files ReadAll(const IFileSystem& container) {
    Files files;
    for (const FileInfo& info : container.GetAllFileInfos()) {
        files[info.Name()] = container.ReadFile(info.Name()).value();
    }
    return files;
}

/// A container that loads takes changes like any other, and loads again with just those.
void Change(IFileSystem& container, Platform::MemoryStream& bytes) {
    Files files = ReadAll(container);
    // The first two lengths write "new" large and then empty; the last overwrites the first file
    // by name, or "new" if there are none.
    for (const std::size_t length : {5000, 0, 1}) {
        const std::string name = length == 1 && !files.empty() ? files.begin()->first : "new";
        // A write may be refused. The map then keeps its old entry, and the container must have
        // kept its old contents too.
        if (const Bytes contents(length, 0xAB); container.WriteFile(name, contents)) {
            files[name] = contents;
        }
    }
    if (!files.empty()) {
        Require(container.DeleteFile(files.extract(std::prev(files.end())).key()));
    }
    // Skipped when the name is already taken, as the rename is required to succeed.
    if (!files.empty() && !files.contains("renamed")) {
        auto file = files.extract(files.begin());
        Require(container.RenameFile(file.key(), "renamed"));
        files["renamed"] = file.mapped();
    }
    Require(ReadAll(container) == files && ReadAll(*Load(bytes)) == files);
}

}  // namespace
}  // namespace QL::FileSystem

void QL::Fuzz::TestInput(ByteView input) {
    // Clusters of padding, so that a short input can be all tables.
    Bytes file(input.begin(), input.end());
    // A last byte of 11 adds 11 % 8 = 3 clusters. Empty input has no last byte to read and adds
    // none.
    file.resize(file.size() + (input.empty() ? 0 : input.back() % 8) * FileSystem::ClusterSize,
                0x5A);
    Platform::MemoryStream bytes(std::move(file));

    std::unique_ptr<FileSystem::FileSystem> container;
    // Change runs outside Accepts, so an exception from editing a loaded container is not accepted
    // as a rejected input would be.
    if (Accepts<FrameworkException>([&] { container = FileSystem::Load(bytes); }) && container) {
        FileSystem::Change(*container, bytes);
    }
}
