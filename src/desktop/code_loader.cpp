#include "desktop/code_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/runtime/digest.h"

namespace QL::Desktop {
namespace {

using Platform::Format;

struct Failure {
    SupplementStatus status;
    std::string reason;
};

/// Why the dynamic linker must not be given the image, or nothing. It maps the image's segments
/// from the file, and touching a part that lies beyond the file's end would kill the process.
std::optional<std::string> FlawOf(ByteView code) {
    using Header = ElfW(Ehdr);
    using Segment = ElfW(Phdr);
    const auto lies = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= code.size() && length <= code.size() - offset;
    };
    Header header{};
    if (code.size() < sizeof header || !std::equal(ELFMAG, ELFMAG + SELFMAG, code.begin())) {
        return "The code is no shared object.";
    }
    std::memcpy(&header, code.data(), sizeof header);
    if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(Segment)) {
        return "The code is not built for this machine.";
    }
    if (!lies(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Segment))) {
        return "The code is cut off.";
    }
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Segment segment{};
        std::memcpy(&segment, code.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_NULL && !lies(segment.p_offset, segment.p_filesz)) {
            return "The code is cut off.";
        }
    }
    return std::nullopt;
}

/// The file that the image is copied into, which the dynamic linker then opens by its path.
class MemoryFile {
public:
    explicit MemoryFile(ByteView code) : m_Descriptor(memfd_create("ql-code", MFD_CLOEXEC)) {
        for (std::size_t written = 0; m_Descriptor >= 0 && written < code.size();) {
            const ssize_t count = write(m_Descriptor, code.data() + written, code.size() - written);
            if (count < 0 && errno != EINTR) {
                const int error = errno;
                close(std::exchange(m_Descriptor, -1));
                errno = error;
            }
            written += count > 0 ? static_cast<std::size_t>(count) : 0;
        }
    }

    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    ~MemoryFile() {
        if (m_Descriptor >= 0) {
            close(m_Descriptor);
        }
    }

    /// Empty when the code could not be put there; errno says why.
    [[nodiscard]] std::optional<std::string> Path() const {
        if (m_Descriptor < 0) {
            return std::nullopt;
        }
        return Format("/proc/self/fd/{0}", m_Descriptor);
    }

    /// The dynamic linker knows a loaded object by the path that it was opened by. Were the
    /// descriptor closed, the next image would get its number, and so that path, and would be
    /// taken for this one. So the descriptor of loaded code stays open, as its code stays mapped.
    void Keep() { m_Descriptor = -1; }

private:
    int m_Descriptor;
};

class CodeLoader final : public Platform::ICodeLoader {
public:
    // Both modes come to the same here: a supplement is a shared object whose symbols the modules
    // after it use, and there is no precompiled image for it to be consistent with.
    int LoadMetadataForAOTAssembly(ByteView code, Platform::HomologousImageMode /*mode*/) override {
        const std::optional<Failure> failure = Load(code, RTLD_GLOBAL);
        if (!failure) {
            return static_cast<int>(SupplementStatus::Taken);
        }
        Platform::Console::Warning("A metadata supplement was refused: " + failure->reason);
        return static_cast<int>(failure->status);
    }

    void LoadAssembly(ByteView code) override {
        if (const std::optional<Failure> failure = Load(code, RTLD_LOCAL)) {
            throw Platform::CodeLoadError(failure->reason);
        }
    }

private:
    std::optional<Failure> Load(ByteView code, int visibility) {
        std::string digest = Platform::ToHex(Platform::Digest(Platform::DigestKind::Sha1, code));
        if (m_Loaded.contains(digest)) {
            return std::nullopt;
        }
        if (std::optional<std::string> flaw = FlawOf(code)) {
            return Failure{SupplementStatus::Refused, std::move(*flaw)};
        }
        MemoryFile file(code);
        const std::optional<std::string> path = file.Path();
        if (!path) {
            return Failure{
                SupplementStatus::NoMemoryFile,
                "The code could not be put in memory: " + std::system_category().message(errno)};
        }
        // The dynamic linker's error is kept for each thread.
        dlerror();  // NOLINT(concurrency-mt-unsafe)
        // The handle is never closed: the registry keeps pointers into the code.
        if (!dlopen(path->c_str(), RTLD_NOW | visibility)) {
            const char* reason = dlerror();  // NOLINT(concurrency-mt-unsafe)
            return Failure{SupplementStatus::Refused,
                           reason ? reason : "The dynamic linker refused the code."};
        }
        file.Keep();
        m_Loaded.insert(std::move(digest));
        return std::nullopt;
    }

    /// The SHA-1 of each image that has been loaded.
    std::set<std::string, std::less<>> m_Loaded;
};

}  // namespace

std::unique_ptr<Platform::ICodeLoader> MakeCodeLoader() {
    return std::make_unique<CodeLoader>();
}

}  // namespace QL::Desktop
