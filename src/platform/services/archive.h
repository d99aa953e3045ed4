#pragma once

#include <memory>
#include <string>

#include "platform/runtime/stream.h"

namespace QL::Platform {

/// Named entries in one file. Any thread may call, and what is broken throws.
class IArchive {
public:
    virtual ~IArchive() = default;

    /// Null when there is no such entry. The stream keeps the archive open, and throws rather than
    /// end with bytes that are not the entry's.
    [[nodiscard]] virtual std::unique_ptr<Stream> OpenEntry(const std::string& name) = 0;
};

/// Any thread may call. Both wait for the disk, and throw when they fail.
class IArchiveService {
public:
    virtual ~IArchiveService() = default;

    /// The archive is all of `stream`.
    [[nodiscard]] virtual std::shared_ptr<IArchive> OpenArchive(std::unique_ptr<Stream> stream) = 0;

    /// Takes a path, or the "jar:" address of a file inside the package.
    [[nodiscard]] virtual std::unique_ptr<Stream> OpenFile(const std::string& path) = 0;
};

}  // namespace QL::Platform
