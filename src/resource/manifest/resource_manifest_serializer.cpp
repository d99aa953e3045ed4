/*
 * Turns a manifest into format version 0 and back. The constructor registers three callbacks,
 * which work through a Reader or a Writer; either one deals with the five key bytes at the front
 * as it is constructed, and the strings behind them depend on that key. The stream carries no
 * field names, so Reader and Writer must go through the same fields in the same order. Names of
 * containers and resources are checked as they are read, whereas indexes, load types and tags are
 * passed on as found.
 */
#include "resource/manifest/resource_manifest_serializer.h"

#include <algorithm>

#include "base/serialization/binary_extension.h"
#include "base/utility/converter.h"
#include "base/utility/random.h"

namespace QL::Resource {
namespace {

using Platform::Stream;
using Key = std::array<std::uint8_t, 5>;

/// Whether joining the name to a directory could lead out of it, on any platform.
bool LeavesRoot(std::string_view name) {
    constexpr std::string_view Separators = "/\\";
    // Joined to a directory, a name with a drive, such as "C:x", or with a leading separator can
    // replace the directory instead of extending it.
    const bool hasDrive = name.size() >= 2 && name[1] == ':';
    if (hasDrive || name.find_first_of(Separators) == 0 || name.find('\0') != name.npos) {
        return true;
    }
    // Compares whole parts: "a/../b" is refused for its middle part, while "a..b" passes. Without
    // a further separator, end is the name's size, so start moves past it and the loop ends.
    for (std::size_t start = 0; start < name.size();) {
        const std::size_t end = std::min(name.find_first_of(Separators, start), name.size());
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

/// The name as a message can show it: a control character, such as a NUL that would cut the
/// message short where it is printed, as \xNN.
std::string Shown(std::string_view name) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string shown;
    for (const char character : name) {
        // A plain char may be signed. The bytes of a non-ASCII UTF-8 character would then be
        // negative and be taken for control characters.
        const auto code = static_cast<unsigned char>(character);
        if (code < 0x20 || code == 0x7F) {
            shown += {'\\', 'x', Digits[code >> 4], Digits[code & 15]};
        } else {
            shown += character;
        }
    }
    return shown;
}

void CheckFileName(std::string_view name) {
    if (LeavesRoot(name)) {
        throw FrameworkException(
            Utility::Text::Format("Manifest name '{0}' is invalid.", Shown(name)));
    }
}

class Reader {
public:
    explicit Reader(Stream& stream) : m_Stream(stream) { m_Stream.ReadExactly(m_Key); }

    ResourceManifest ReadManifest() {
        // A braced list is evaluated from left to right, and designators must follow the order of
        // declaration. The order of the members in Contents is therefore the order in the stream,
        // and moving one there changes what is read here.
        ResourceManifest manifest({.NativeVersion = String(),
                                   .ResourceVersion = Number(),
                                   .AssetDirectories = Array(1, &Reader::String),
                                   .FileSystemNames = Array(1, &Reader::FileName),
                                   .Assets = Array(ShortestAsset, &Reader::Asset),
                                   .Resources = Array(ShortestResource, &Reader::Resource),
                                   .AppendHash = m_Stream.ReadByte() != 0});
        // The dots that join three harmless parts can still make a "..".
        for (const ResourceId& id : manifest.GetResourceIds()) {
            // For example, the name "a/" and the extension "." each pass alone, but join to
            // "a/..".
            CheckFileName(id.FullName());
        }
        return manifest;
    }

    std::int32_t ReadResourceVersion() {
        // The native version is of no use here, but its length varies, so it has to be read to
        // reach the number behind it.
        String();
        return Number();
    }

private:
    // The fewest bytes that an entry can take. An asset is a string and two numbers, at one byte
    // each.
    static constexpr int ShortestAsset = 3;
    // Three strings (3), load type (1), container index (1), length (1), two fixed codes (8), tag
    // (1) and the count of dependencies (1) make 16.
    static constexpr int ShortestResource = 16;

    std::string String() { return BinaryExtension::ReadEncryptedString(m_Stream, m_Key); }
    std::int32_t Number() { return BinaryExtension::Read7BitEncodedInt32(m_Stream); }

    std::int32_t Int32() {
        std::array<std::uint8_t, sizeof(std::int32_t)> bytes = {};
        m_Stream.ReadExactly(bytes);
        return Utility::Converter::GetInt32(bytes);
    }

    std::string FileName() {
        std::string name = String();
        CheckFileName(name);
        return name;
    }

    template <class Entry>
    std::vector<Entry> Array(std::int64_t shortestEntry, Entry (Reader::*read)()) {
        const std::int32_t count = std::max(Number(), 0);
        // This comes before the reserve, so that a short file cannot ask for a huge table:
        // 1,000,000 resources need at least 16,000,000 more bytes in the stream. The product is 64
        // bits wide and cannot overflow. A negative count has already become zero and gives an
        // empty table.
        if (count > 0 && count * shortestEntry > m_Stream.Remaining()) {
            throw Platform::EndOfStreamError();
        }
        std::vector<Entry> entries;
        entries.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) {
            entries.push_back((this->*read)());
        }
        return entries;
    }

    ResourceManifest::Asset Asset() {
        return {.Name = String(), .ResourceIndex = Number(), .DirectoryIndex = Number()};
    }

    ResourceManifest::Resource Resource() {
        // The same rule of order holds here as for Contents. An empty variant passes the check and
        // means none.
        ResourceManifest::Resource entry{.Name = FileName(),
                                         .Variant = FileName(),
                                         .Extension = FileName(),
                                         .LoadType = LoadType{m_Stream.ReadByte()},
                                         .FileSystemIndex = m_Stream.ReadByte(),
                                         .Length = Number(),
                                         .HashCode = Int32(),
                                         .VerifyCode = Int32(),
                                         .UpdateTag = UpdateTag{m_Stream.ReadByte()},
                                         .DependencyIndexes = Array(1, &Reader::Number)};
        if (entry.Extension.empty()) {
            entry.Extension = ResourceManifest::DefaultExtension;
        }
        // Let through, an empty name would make the ResourceId constructor throw
        // std::invalid_argument, not the FrameworkException that callers are told to expect.
        if (entry.Name.empty()) {
            throw FrameworkException("Resource: name is null");
        }
        return entry;
    }

    Stream& m_Stream;
    Key m_Key = {};
};

class Writer {
public:
    // The key is drawn anew for each Writer, so two files of the same manifest need not be equal
    // byte for byte.
    explicit Writer(Stream& stream) : m_Stream(stream) {
        Utility::Random::GetRandomBytes(m_Key);
        m_Stream.Write(m_Key);
    }

    void Write(const ResourceManifest::Contents& manifest) {
        Write(manifest.NativeVersion);
        Write(manifest.ResourceVersion);
        Write(manifest.AssetDirectories);
        Write(manifest.FileSystemNames);
        Write(manifest.Assets);
        Write(manifest.Resources);
        m_Stream.WriteByte(manifest.AppendHash ? 1 : 0);
    }

private:
    void Write(std::string_view text) {
        BinaryExtension::WriteEncryptedString(m_Stream, text, m_Key);
    }

    void Write(std::int32_t number) { BinaryExtension::Write7BitEncodedInt32(m_Stream, number); }

    template <class Entry>
    void Write(const std::vector<Entry>& entries) {
        // The count goes first, as Reader::Array expects it; the overload for the entry's type
        // then writes each one.
        Write(static_cast<std::int32_t>(entries.size()));
        for (const Entry& entry : entries) {
            Write(entry);
        }
    }

    void Write(const ResourceManifest::Asset& asset) {
        Write(asset.Name);
        Write(asset.ResourceIndex);
        Write(asset.DirectoryIndex);
    }

    void Write(const ResourceManifest::Resource& entry) {
        Write(entry.Name);
        Write(entry.Variant);
        // Reader::Resource turns the empty string back into the default. This is unambiguous,
        // because no valid ResourceManifest holds a resource with an empty extension.
        Write(entry.Extension == ResourceManifest::DefaultExtension ? "" : entry.Extension);
        m_Stream.WriteByte(static_cast<std::uint8_t>(entry.LoadType));
        m_Stream.WriteByte(entry.FileSystemIndex);
        Write(entry.Length);
        // The two codes have a fixed width of four bytes, to match Reader::Int32. In the 7-bit
        // form a value that uses the upper bits would take five.
        m_Stream.Write(Utility::Converter::GetBytes(entry.HashCode));
        m_Stream.Write(Utility::Converter::GetBytes(entry.VerifyCode));
        m_Stream.WriteByte(static_cast<std::uint8_t>(entry.UpdateTag));
        Write(entry.DependencyIndexes);
    }

    Stream& m_Stream;
    Key m_Key = {};
};

ResourceManifest DefaultDeserializeCallback_V0(Stream& stream) {
    return Reader(stream).ReadManifest();
}

bool DefaultSerializeCallback_V0(Stream& stream, const ResourceManifest& manifest) {
    // For an invalid manifest nothing is written, not even the key, and the result is false;
    // GetContents would throw.
    if (manifest.IsValid()) {
        Writer(stream).Write(manifest.GetContents());
    }
    return manifest.IsValid();
}

std::optional<std::any> DefaultTryGetValueCallback_V0(Stream& stream, std::string_view key) {
    if (key != "ResourceVersion") {
        return std::nullopt;
    }
    // The std::any holds exactly a std::int32_t, and std::any_cast to another integer type would
    // fail.
    return Reader(stream).ReadResourceVersion();
}

}  // namespace

ResourceManifestSerializer::ResourceManifestSerializer() {
    RegisterDeserializeCallback(0, DefaultDeserializeCallback_V0);
    RegisterSerializeCallback(0, DefaultSerializeCallback_V0);
    RegisterTryGetValueCallback(0, DefaultTryGetValueCallback_V0);
}

}  // namespace QL::Resource
