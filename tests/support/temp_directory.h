#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/bytes.h"

namespace QL::Testing {

/// A new directory that is removed with all that it holds.
class TempDirectory {
public:
    TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory();

    [[nodiscard]] const std::string& Path() const { return m_Path; }
    [[nodiscard]] std::string operator/(std::string_view name) const;

    /// Both go around the code under test. Write creates the directories on the way.
    void Write(std::string_view name, ByteView contents) const;
    [[nodiscard]] std::optional<Bytes> Read(std::string_view name) const;

    /// Which file the name stands for: another one once the file is replaced, 0 while there is
    /// none.
    [[nodiscard]] std::uint64_t FileId(std::string_view name) const;

private:
    std::string m_Path;
};

/// While it lives no file can grow beyond `size` bytes, as on a disk that is full.
class FullDisk {
public:
    explicit FullDisk(std::size_t size);
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk();
};

}  // namespace QL::Testing
