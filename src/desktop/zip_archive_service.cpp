/*
 * Connects the archive service to the zip reader: streams become archives, and paths become
 * addresses for OpenLocalAddress.
 */
#include "desktop/zip_archive_service.h"

#include "desktop/zip_reader.h"

namespace QL::Desktop {
namespace {

class ZipArchiveService final : public Platform::IArchiveService {
public:
    std::shared_ptr<Platform::IArchive> OpenArchive(
        std::unique_ptr<Platform::Stream> stream) override {
        return ZipReader::Open(std::move(stream));
    }

    std::unique_ptr<Platform::Stream> OpenFile(const std::string& path) override {
        return OpenLocalAddress(path.starts_with("jar:") ? path : "file://" + path);
    }
};

}  // namespace

std::unique_ptr<Platform::IArchiveService> MakeZipArchiveService() {
    return std::make_unique<ZipArchiveService>();
}

}  // namespace QL::Desktop
