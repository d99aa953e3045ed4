/*
 * Reads zip entries as positioned streams through libzip, which pulls the archive's bytes from
 * another stream through the callback in Source. Each EntryStream shares ownership of its
 * ZipReader, so the archive stays open while a stream on it lives. The streams of one reader share
 * one library handle and one source position, so library calls for entries run under the reader's
 * mutex. An entry is opened in the library at its first read, and its cursor catches up with the
 * stream's position on demand. OpenLocalAddress chooses between plain files and zip entries, and
 * the last package used stays open.
 */
#include "desktop/zip_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <tuple>

#include <zip.h>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/scope_exit.h"

namespace QL::Desktop {
namespace {

using Platform::Format;
using Platform::Stream;

/// Reading a package's directory takes far longer than reading one of its files.
std::shared_ptr<ZipReader> OpenPackage(const std::string& path) {
    using Identity = std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type>;
    // Holds one package; opening another replaces it, while streams on the former keep their own
    // reader alive.
    struct Last {
        std::mutex mutex;
        Identity identity;
        std::shared_ptr<ZipReader> reader;
    };
    // Never deleted, so it stays usable while other static objects are destroyed.
    static auto& s_Last = *new Last;

    Identity identity(path, std::filesystem::file_size(path),
                      std::filesystem::last_write_time(path));
    const std::scoped_lock lock(s_Last.mutex);
    if (s_Last.identity != identity) {
        // The reader is set before the identity: when Open throws, both keep their old, matching
        // values. In the reverse order, the next call would match the new identity and get the old
        // reader.
        s_Last.reader = ZipReader::Open(path);
        s_Last.identity = std::move(identity);
    }
    return s_Last.reader;
}

[[noreturn]] void Fail(zip_error_t* error) {
    throw std::runtime_error(Format("The zip can not be read: {0}.", zip_error_strerror(error)));
}

}  // namespace

/// Lets the library read from a stream.
class ZipReader::Source {
public:
    explicit Source(std::unique_ptr<Stream> stream)
        : m_Stream(std::move(stream)), m_Length(m_Stream->Length()) {}

    // Exceptions must not pass through the library's C code, so a failing stream becomes a stored
    // error and -1. The library collects the error with ZIP_SOURCE_ERROR.
    static zip_int64_t Call(void* self, void* data, zip_uint64_t size, zip_source_cmd_t command) {
        auto& source = *static_cast<Source*>(self);
        try {
            return source.Serve(data, size, command);
        } catch (...) {
            zip_error_set(&source.m_Error, ZIP_ER_READ, EIO);
            return -1;
        }
    }

private:
    zip_int64_t Serve(void* data, zip_uint64_t size, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_SEEKABLE;
            case ZIP_SOURCE_OPEN: m_Stream->SetPosition(0); return 0;
            // The stream stays open, as the library may open the source again. Freeing deletes
            // nothing either, since the ZipReader owns this object.
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(m_Stream->Fill(
                    {static_cast<std::uint8_t*>(data), static_cast<std::size_t>(size)}));
            case ZIP_SOURCE_TELL: return m_Stream->Position();
            case ZIP_SOURCE_SEEK: {
                // Turns the offset and origin in `data` into an absolute position; one outside the
                // stream gives -1, with the reason in m_Error.
                const zip_int64_t position = zip_source_seek_compute_offset(
                    m_Stream->Position(), m_Length, data, size, &m_Error);
                if (position < 0) {
                    return -1;
                }
                m_Stream->SetPosition(position);
                return 0;
            }
            case ZIP_SOURCE_STAT: {
                auto* status = static_cast<zip_stat_t*>(data);
                zip_stat_init(status);
                status->size = m_Length;
                status->valid = ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_Error, data, size);
            default: zip_error_set(&m_Error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }

    // Must stay declared before m_Length, whose initializer asks this stream for its length.
    std::unique_ptr<Stream> m_Stream;
    std::int64_t m_Length;
    zip_error_t m_Error = {};
};

class ZipReader::EntryStream final : public Platform::PositionedStream {
public:
    EntryStream(std::shared_ptr<ZipReader> reader, const zip_stat_t& status)
        : m_Reader(std::move(reader)),
          m_Index(status.index),
          m_Length(static_cast<std::int64_t>(status.size)),
          m_IsStored(status.comp_method == ZIP_CM_STORE) {}

    ~EntryStream() override {
        // Closing an entry touches the shared archive, hence the lock. It is released before
        // m_Reader is destroyed, which matters when this is the last reference and the mutex goes
        // with the reader.
        const std::scoped_lock lock(m_Reader->m_Mutex);
        m_File.reset();
    }

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override {
        const auto count =
            static_cast<std::size_t>(std::min<std::int64_t>(Remaining(), std::ssize(buffer)));
        if (count == 0) {
            return 0;
        }
        const std::scoped_lock lock(m_Reader->m_Mutex);
        MoveCursorTo(Position());
        Take(buffer.first(count));
        Advance(count);

        // The library compares the entry's CRC only when it is asked for more than there is.
        if (std::uint8_t extra = 0; Remaining() == 0 && zip_fread(m_File.get(), &extra, 1) != 0) {
            FailAndClose();
        }
        return count;
    }

    [[nodiscard]] bool CanWrite() const override { return false; }

    void Write(ByteView /*bytes*/) override {
        throw std::logic_error("An entry of a zip can not be written.");
    }

    [[nodiscard]] std::int64_t Length() const override { return m_Length; }

private:
    struct Closer {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };

    [[noreturn]] void FailAndClose() {
        // With m_File empty, the next read opens the entry afresh. The local handle closes only
        // after the message is made, because the error belongs to it.
        const auto file = std::move(m_File);
        if (zip_error_code_zip(zip_file_get_error(file.get())) == ZIP_ER_OK) {
            throw std::runtime_error("An entry of the zip is not as long as it says.");
        }
        Fail(zip_file_get_error(file.get()));
    }

    // A handle at the entry's end has been read to exhaustion by the CRC check, so it is replaced,
    // and a compressed entry can only go forward. There, moving from 1000 to 40000 discards 39000
    // bytes in blocks of 16384, 16384 and 6232; moving from 40000 back to 100 reopens the entry
    // and discards 100.
    void MoveCursorTo(std::int64_t position) {
        if (!m_File || m_Cursor == m_Length || (position < m_Cursor && !m_IsStored)) {
            m_File.reset(zip_fopen_index(m_Reader->m_Zip, m_Index, 0));
            m_Cursor = 0;
            if (!m_File) {
                Fail(zip_get_error(m_Reader->m_Zip));
            }
        }
        // The library can seek only in entries without compression. Afterwards the loop below has
        // nothing left to skip.
        if (m_IsStored && m_Cursor != position) {
            if (zip_fseek(m_File.get(), position, SEEK_SET) != 0) {
                FailAndClose();
            }
            m_Cursor = position;
        }
        while (m_Cursor < position) {
            std::array<std::uint8_t, 16384> skipped;
            Take(ByteSpan(skipped).first(static_cast<std::size_t>(
                std::min<std::int64_t>(position - m_Cursor, std::ssize(skipped)))));
        }
    }

    // Reads exactly the buffer's size, so callers must stay within the entry's length; a short
    // read counts as a broken entry.
    void Take(ByteSpan buffer) {
        if (zip_fread(m_File.get(), buffer.data(), buffer.size()) != std::ssize(buffer)) {
            FailAndClose();
        }
        m_Cursor += std::ssize(buffer);
    }

    std::shared_ptr<ZipReader> m_Reader;
    zip_uint64_t m_Index;
    std::int64_t m_Length;
    bool m_IsStored;
    std::unique_ptr<zip_file_t, Closer> m_File;
    /// Where the library stands in the entry. It follows the position only when there is a read.
    std::int64_t m_Cursor = 0;
};

ZipReader::ZipReader(std::unique_ptr<Stream> stream)
    : m_Source(std::make_unique<Source>(std::move(stream))) {
    zip_error_t error;
    zip_error_init(&error);
    const Platform::ScopeExit release([&] { zip_error_fini(&error); });
    zip_source_t* source = zip_source_function_create(&Source::Call, m_Source.get(), &error);
    m_Zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!m_Zip) {
        // The library takes over the source only when opening succeeds, so after a failure it is
        // still ours to free.
        zip_source_free(source);
        Fail(&error);
    }
}

ZipReader::~ZipReader() {
    // Has to happen before m_Source is destroyed, because closing the archive still calls into it.
    zip_discard(m_Zip);
}

std::shared_ptr<ZipReader> ZipReader::Open(std::unique_ptr<Stream> stream) {
    // The library takes zero bytes for an archive without entries, so it would not fail by itself.
    if (stream->Length() == 0) {
        throw std::runtime_error("An empty file is no zip.");
    }
    // OpenEntry uses shared_from_this, so a reader must be held by a shared_ptr; make_shared
    // cannot reach the private constructor.
    return std::shared_ptr<ZipReader>(new ZipReader(std::move(stream)));
}

std::shared_ptr<ZipReader> ZipReader::Open(const std::string& path) {
    return Open(std::make_unique<Platform::FileStream>(path, Platform::FileMode::Read));
}

std::unique_ptr<Stream> ZipReader::OpenEntry(const std::string& name) {
    const std::scoped_lock lock(m_Mutex);
    zip_stat_t status;
    if (zip_stat(m_Zip, name.c_str(), 0, &status) != 0) {
        return nullptr;
    }
    // Streams count in signed 64 bits, where a larger size would turn negative.
    if (status.size > std::numeric_limits<std::int64_t>::max()) {
        throw std::runtime_error("An entry of the zip has an impossible length.");
    }
    return std::make_unique<EntryStream>(shared_from_this(), status);
}

std::unique_ptr<Stream> OpenLocalAddress(std::string_view address) {
    constexpr std::string_view File = "file://";
    constexpr std::string_view Jar = "jar:file://";
    if (address.starts_with(File)) {
        return std::make_unique<Platform::FileStream>(std::string(address.substr(File.size())),
                                                      Platform::FileMode::Read);
    }
    // Either side may hold "!/" as well; the zip is the part that names a file.
    for (auto split = address.find("!/"); address.starts_with(Jar) && split != address.npos;
         split = address.find("!/", split + 1)) {
        const std::string path(address.substr(Jar.size(), split - Jar.size()));
        if (std::filesystem::is_regular_file(path)) {
            if (auto entry = OpenPackage(path)->OpenEntry(std::string(address.substr(split + 2)))) {
                return entry;
            }
        }
    }
    throw std::runtime_error(Format("There is no file at '{0}'.", address));
}

}  // namespace QL::Desktop
