/*
 * Reads a file packed in an Android app through the asset manager's input stream. The constructor
 * opens it and notes its length; Seek builds on that length, on a reset to the start and on
 * skipping forward. Writing, changing the length and asking for the position throw.
 */
#include "resource/file_system/android_file_system_stream.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/services/service.h"

namespace QL::FileSystem {
namespace {

using Utility::Text::Format;

constexpr std::string_view SplitFlag = "!/assets/";

Platform::IAndroidAssetManager& AssetManager() {
    auto* host = Platform::FindService<Platform::IAndroidAssets>();
    if (!host) {
        throw FrameworkException("Orvex player is invalid.");
    }
    if (!host->HasCurrentActivity()) {
        throw FrameworkException("Current activity is invalid.");
    }
    auto* assets = host->GetAssets();
    return assets ? *assets : throw FrameworkException("Asset manager is invalid.");
}

[[noreturn]] void Refuse(std::string_view what) {
    throw FrameworkException(Format("{0} is not supported in AndroidFileSystemStream.", what));
}

}  // namespace

AndroidFileSystemStream::AndroidFileSystemStream(const std::string& fullPath,
                                                 FileSystemAccess access, bool createNew) {
    Platform::IAndroidAssetManager& assets = AssetManager();
    if (fullPath.empty()) {
        throw FrameworkException("Full path is invalid.");
    }
    if (access != FileSystemAccess::Read) {
        Refuse(Format("'{0}'", access));
    }
    if (createNew) {
        Refuse("Create new");
    }
    const std::size_t flag = fullPath.rfind(SplitFlag);
    if (flag == std::string::npos) {
        throw FrameworkException("Can not find split flag in full path.");
    }
    // The asset manager gets the path below the assets folder: "base.apk!/assets/a/b.dat" gives
    // "a/b.dat". The last flag in the path counts.
    m_Input = assets.Open(fullPath.substr(flag + SplitFlag.size()));
    if (!m_Input) {
        throw FrameworkException(
            Format("Open file '{0}' from Android asset manager failure.", fullPath));
    }
    // Only now is what is left the whole file.
    m_Length = m_Input->Available();
}

std::size_t AndroidFileSystemStream::Read(ByteSpan buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // One read may bring fewer bytes than asked for, so reading goes on until the buffer is
        // full. A count below 1 ends it, and the answer is then short.
        const std::int64_t count = m_Input->Read(buffer.subspan(done));
        if (count < 1) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

void AndroidFileSystemStream::Seek(std::int64_t offset, SeekOrigin origin) {
    if (origin != SeekOrigin::Current) {
        m_Input->Reset();
    }
    // After the reset the offset counts from the start: with a length of 100, -10 from the end
    // skips 90.
    Skip(origin == SeekOrigin::End ? m_Length + offset : offset);
}

// The input may skip less than asked, so the remainder is tried again until none is left. At the
// end of the file it stops without an error.
void AndroidFileSystemStream::Skip(std::int64_t count) {
    while (count > 0) {
        const std::int64_t skipped = m_Input->Skip(count);
        if (skipped > 0) {
            count -= skipped;
        } else if (TryReadByte()) {
            // Skipping nothing does not mean the end; only a read can tell.
            --count;
        } else {
            return;
        }
    }
}

// Refuse does not return, so no value is needed.
std::int64_t AndroidFileSystemStream::Position() const {
    Refuse("Get position");
}

void AndroidFileSystemStream::SetLength(std::int64_t /*length*/) {
    Refuse("SetLength");
}

void AndroidFileSystemStream::WriteByte(std::uint8_t /*value*/) {
    Refuse("WriteByte");
}

void AndroidFileSystemStream::Write(ByteView /*bytes*/) {
    Refuse("Write");
}

void AndroidFileSystemStream::Flush() {
    Refuse("Flush");
}

}  // namespace QL::FileSystem
