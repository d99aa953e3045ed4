#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/services/archive.h"

struct zip;

namespace QL::Desktop {

/// An open zip file. Any thread may call, and read its entries' streams at the same time. What is
/// broken in the file throws std::runtime_error, when it is opened or when that part is read.
class ZipReader final : public Platform::IArchive, public std::enable_shared_from_this<ZipReader> {
public:
    /// The zip is all of `stream`.
    [[nodiscard]] static std::shared_ptr<ZipReader> Open(std::unique_ptr<Platform::Stream> stream);
    [[nodiscard]] static std::shared_ptr<ZipReader> Open(const std::string& path);

    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader() override;

    /// Going back in a compressed entry inflates it again from its start.
    [[nodiscard]] std::unique_ptr<Platform::Stream> OpenEntry(const std::string& name) override;

private:
    class Source;
    class EntryStream;

    explicit ZipReader(std::unique_ptr<Platform::Stream> stream);

    std::mutex m_Mutex;
    std::unique_ptr<Source> m_Source;
    zip* m_Zip = nullptr;
};

/// Opens "file://<path>" or "jar:file://<zip>!/<entry>" for reading, and throws when it cannot.
[[nodiscard]] std::unique_ptr<Platform::Stream> OpenLocalAddress(std::string_view address);

}  // namespace QL::Desktop
