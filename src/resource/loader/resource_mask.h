#pragma once

#include <memory>

#include "platform/runtime/stream.h"
#include "resource/manifest/resource_info.h"

// Resources are masked with their hash code (docs/formats.md). Any thread may call.
namespace QL::Resource {

/// Unmasks the first bytes of a resource, or all of them, in place; a plain one stays as it is.
/// Masking is the same. Throws FrameworkException for a quick-masked resource that is too short.
void DecryptResource(ByteSpan bytes, const ResourceInfo& info);

/// Reads a resource that is masked as a whole, from any position.
class EncryptFileStream final : public Platform::Stream {
public:
    /// `masked` holds the resource and nothing else.
    EncryptFileStream(std::unique_ptr<Platform::Stream> masked, std::int32_t hashCode);

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override;
    void Write(ByteView bytes) override;
    [[nodiscard]] std::int64_t Length() const override { return m_Masked->Length(); }
    [[nodiscard]] std::int64_t Position() const override { return m_Masked->Position(); }
    void SetPosition(std::int64_t position) override { m_Masked->SetPosition(position); }
    [[nodiscard]] bool CanWrite() const override { return false; }

private:
    std::unique_ptr<Platform::Stream> m_Masked;
    Bytes m_Key;
};

}  // namespace QL::Resource
