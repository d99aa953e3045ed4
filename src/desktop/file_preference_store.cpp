#include "desktop/file_preference_store.h"

#include <array>
#include <bit>
#include <filesystem>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"

namespace QL::Desktop {
namespace {

using Platform::Stream;
using Word = std::array<std::uint8_t, 4>;

static_assert(std::endian::native == std::endian::little);

constexpr Word Header = {'Q', 'L', 'P', 0};

template <class T>
T ReadWord(Stream& stream) {
    Word word = {};
    stream.ReadExactly(word);
    return std::bit_cast<T>(word);
}

std::string ReadText(Stream& stream) {
    const auto size = ReadWord<std::uint32_t>(stream);
    if (size > stream.Remaining()) {
        throw Platform::EndOfStreamError();
    }
    Bytes bytes(size);
    stream.ReadExactly(bytes);
    return std::string(AsText(bytes));
}

void Write(Stream& stream, auto word) {
    stream.Write(std::bit_cast<Word>(word));
}

void Write(Stream& stream, const std::string& text) {
    Write(stream, static_cast<std::uint32_t>(text.size()));
    stream.Write(AsBytes(text));
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(const std::string& persistentDataPath)
    : m_Path(std::filesystem::path(persistentDataPath) / FileName) {
    try {
        Load();
    } catch (const std::exception& error) {
        m_Values.clear();
        Platform::Console::Warning(
            Platform::Format("The preferences in '{0}' can not be read: {1}", m_Path, error));
    }
}

void FilePreferenceStore::Load() {
    const std::optional<Bytes> file = Platform::ReadFile(m_Path);
    m_IsFileUnread = false;
    if (!file) {
        return;
    }
    Platform::ViewStream stream(*file);
    if (ReadWord<Word>(stream) != Header) {
        throw std::runtime_error("The file is of another kind.");
    }
    for (auto count = ReadWord<std::uint32_t>(stream); count > 0; --count) {
        Value& value = m_Values[ReadText(stream)];
        switch (stream.ReadByte()) {
            case 0: value = ReadWord<int>(stream); break;
            case 1: value = ReadWord<float>(stream); break;
            case 2: value = ReadText(stream); break;
            default: throw std::runtime_error("A value is of an unknown kind.");
        }
    }
}

bool FilePreferenceStore::Save() {
    if (m_IsFileUnread) {
        return false;
    }
    Platform::MemoryStream stream;
    stream.Write(Header);
    Write(stream, static_cast<std::uint32_t>(m_Values.size()));
    for (const auto& [key, value] : m_Values) {
        Write(stream, key);
        stream.WriteByte(static_cast<std::uint8_t>(value.index()));
        std::visit([&](const auto& held) { Write(stream, held); }, value);
    }
    try {
        Platform::ReplaceFile(m_Path, stream.Contents(), Platform::FilePrivacy::OwnerOnly);
        return true;
    } catch (const std::system_error& error) {
        Platform::Console::Warning(
            Platform::Format("The preferences can not be saved: {0}", error));
        return false;
    }
}

bool FilePreferenceStore::HasKey(std::string_view key) const {
    return m_Values.contains(key);
}

void FilePreferenceStore::DeleteKey(std::string_view key) {
    m_Values.erase(std::string(key));
}

void FilePreferenceStore::DeleteAll() {
    m_Values.clear();
}

template <class T>
std::optional<T> FilePreferenceStore::Get(std::string_view key) const {
    const auto found = m_Values.find(key);
    const T* value = found != m_Values.end() ? std::get_if<T>(&found->second) : nullptr;
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<int> FilePreferenceStore::GetInt(std::string_view key) const {
    return Get<int>(key);
}

std::optional<float> FilePreferenceStore::GetFloat(std::string_view key) const {
    return Get<float>(key);
}

std::optional<std::string> FilePreferenceStore::GetString(std::string_view key) const {
    return Get<std::string>(key);
}

void FilePreferenceStore::SetInt(std::string_view key, int value) {
    m_Values[std::string(key)] = value;
}

void FilePreferenceStore::SetFloat(std::string_view key, float value) {
    m_Values[std::string(key)] = value;
}

void FilePreferenceStore::SetString(std::string_view key, std::string_view value) {
    m_Values[std::string(key)] = std::string(value);
}

}  // namespace QL::Desktop
