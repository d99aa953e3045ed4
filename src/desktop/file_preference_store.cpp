#include "desktop/file_preference_store.h"

#include <array>
#include <bit>
#include <filesystem>
#include <type_traits>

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

void FilePreferenceStore::WriteFile() const {
    if (m_IsFileUnread) {
        throw std::runtime_error(
            Platform::Format("'{0}' could not be read, and may yet be whole", m_Path));
    }
    Platform::MemoryStream stream;
    stream.Write(Header);
    Write(stream, static_cast<std::uint32_t>(m_Values.size()));
    for (const auto& [key, value] : m_Values) {
        Write(stream, key);
        stream.WriteByte(static_cast<std::uint8_t>(value.index()));
        std::visit([&](const auto& held) { Write(stream, held); }, value);
    }
    Platform::ReplaceFile(m_Path, stream.Contents(), Platform::FilePrivacy::OwnerOnly);
}

bool FilePreferenceStore::Save() {
    return m_Durable.Write();
}

bool FilePreferenceStore::HasKey(std::string_view key) const {
    return m_Values.contains(key);
}

void FilePreferenceStore::DeleteKey(std::string_view key) {
    if (m_Values.erase(std::string(key)) > 0) {
        m_Durable.MarkChanged();
    }
}

void FilePreferenceStore::DeleteAll() {
    if (!m_Values.empty()) {
        m_Values.clear();
        m_Durable.MarkChanged();
    }
}

template <class T, class Given>
void FilePreferenceStore::Set(std::string_view key, const Given& value) {
    const auto found = m_Values.find(key);
    const T* held = found != m_Values.end() ? std::get_if<T>(&found->second) : nullptr;
    // Compared as the file holds them: a float by its bits, so that 0 and -0 differ and a NaN is
    // the same NaN.
    if constexpr (std::is_same_v<T, float>) {
        if (held && std::bit_cast<std::uint32_t>(*held) == std::bit_cast<std::uint32_t>(value)) {
            return;
        }
    } else if (held && *held == value) {
        return;
    }
    m_Values.insert_or_assign(std::string(key), T(value));
    m_Durable.MarkChanged();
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
    Set<int>(key, value);
}

void FilePreferenceStore::SetFloat(std::string_view key, float value) {
    Set<float>(key, value);
}

void FilePreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set<std::string>(key, value);
}

}  // namespace QL::Desktop
