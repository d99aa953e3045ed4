/*
 * Unmasks resources by XOR with the bytes of their hash code, either in place in a buffer or piece
 * by piece as a stream is read.
 */
#include "resource/loader/resource_mask.h"

#include <algorithm>

#include "base/utility/converter.h"
#include "base/utility/encryption.h"

namespace QL::Resource {

using Utility::Encryption::QuickEncryptLength;

void DecryptResource(ByteSpan bytes, const ResourceInfo& info) {
    switch (info.LoadType) {
        case LoadType::LoadFromFile:
        case LoadType::LoadFromMemory:
        case LoadType::LoadFromBinary: return;
        case LoadType::LoadFromMemoryAndQuickDecrypt:
        case LoadType::LoadFromBinaryAndQuickDecrypt:
            // The recorded length is checked here, while the cut below also allows for a shorter
            // buffer. Of 1000 bytes, the first 220 are unmasked and 780 stay as they are; a
            // recorded length of 219 throws.
            if (info.Length < QuickEncryptLength) {
                throw FrameworkException("Start index or length is invalid.");
            }
            bytes = bytes.first(std::min<std::size_t>(bytes.size(), QuickEncryptLength));
            break;
        case LoadType::LoadFromMemoryAndDecrypt:
        case LoadType::LoadFromBinaryAndDecrypt:
        case LoadType::LoadFromStreamAndDecrypt: break;
        default: throw FrameworkException("Not supported load type when decrypt resource.");
    }
    Utility::Encryption::XorAt(bytes, 0, Utility::Converter::GetBytes(info.HashCode));
}

EncryptFileStream::EncryptFileStream(std::unique_ptr<Platform::Stream> masked,
                                     std::int32_t hashCode)
    : m_Masked(std::move(masked)), m_Key(Utility::Converter::GetBytes(hashCode)) {}

std::size_t EncryptFileStream::Read(ByteSpan buffer) {
    // Taken before the read, which moves it on. After 6 bytes have been read, the next piece is
    // unmasked from position 6 and not from 0, which keeps it in step with the key.
    const auto position = static_cast<std::uint64_t>(Position());
    const std::size_t count = m_Masked->Read(buffer);
    Utility::Encryption::XorAt(buffer.first(count), position, m_Key);
    return count;
}

void EncryptFileStream::Write(ByteView /*bytes*/) {
    throw std::logic_error("A masked resource can not be written.");
}

}  // namespace QL::Resource
