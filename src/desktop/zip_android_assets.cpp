/*
 * Presents the "assets/" folder of a zip through the interfaces of an Android host. One object
 * plays both the host and its asset manager, so the manager lives as long as the host does.
 * Opening a name finds the entry in the package and wraps its stream in an adapter that follows
 * the conventions of Java's InputStream.
 */
#include "desktop/zip_android_assets.h"

#include <algorithm>

#include "desktop/zip_reader.h"

namespace QL::Desktop {
namespace {

class InputStream final : public Platform::IAndroidInputStream {
public:
    explicit InputStream(std::unique_ptr<Platform::Stream> entry) : m_Entry(std::move(entry)) {}

    [[nodiscard]] std::int64_t Available() const override { return m_Entry->Remaining(); }

    [[nodiscard]] std::int64_t Read(ByteSpan buffer) override {
        // The end is reported as -1, even for an empty buffer; 0 can come back only while bytes
        // remain.
        return Available() > 0 ? static_cast<std::int64_t>(m_Entry->Read(buffer)) : -1;
    }

    [[nodiscard]] std::int64_t Skip(std::int64_t count) override {
        // With 20 bytes left, a count of 50 skips 20, and a negative count skips nothing.
        const auto skipped = std::clamp<std::int64_t>(count, 0, Available());
        m_Entry->SetPosition(m_Entry->Position() + skipped);
        return skipped;
    }

    void Reset() override { m_Entry->SetPosition(0); }

private:
    std::unique_ptr<Platform::Stream> m_Entry;
};

class ZipAndroidAssets final : public Platform::IAndroidAssets,
                               public Platform::IAndroidAssetManager {
public:
    explicit ZipAndroidAssets(const std::string& packagePath)
        : m_Package(ZipReader::Open(packagePath)) {}

    [[nodiscard]] bool HasCurrentActivity() const override { return true; }
    [[nodiscard]] IAndroidAssetManager* GetAssets() override { return this; }

    [[nodiscard]] std::unique_ptr<Platform::IAndroidInputStream> Open(
        const std::string& name) override {
        auto entry = m_Package->OpenEntry("assets/" + name);
        // Null tells the caller that the package has no such entry.
        return entry ? std::make_unique<InputStream>(std::move(entry)) : nullptr;
    }

private:
    std::shared_ptr<ZipReader> m_Package;
};

}  // namespace

std::unique_ptr<Platform::IAndroidAssets> MakeZipAndroidAssets(const std::string& packagePath) {
    return std::make_unique<ZipAndroidAssets>(packagePath);
}

}  // namespace QL::Desktop
