#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QL::Testing {

struct PackerRun {
    /// -1 when it did not run or did not exit.
    int status = -1;
    std::string out;
    std::string err;
};

/// Everything in the file, from its start.
inline std::string ReadAll(int descriptor) {
    std::string text;
    char buffer[4096];
    for (ssize_t length = 0; (length = ::pread(descriptor, buffer, sizeof buffer,
                                               static_cast<off_t>(text.size()))) > 0;) {
        text.append(buffer, static_cast<std::size_t>(length));
    }
    return text;
}

/// Runs ql-packer with the arguments.
inline PackerRun RunPacker(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QL_PACKER_PATH);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& word : arguments) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // Files rather than pipes, so that neither can fill while the other is read.
    const int out = ::memfd_create("packer-out", MFD_CLOEXEC);
    const int err = ::memfd_create("packer-err", MFD_CLOEXEC);
    PackerRun run;
    if (out >= 0 && err >= 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
        pid_t packer = 0;
        const int failure = posix_spawn(&packer, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (failure == 0 && waitpid(packer, &status, 0) == packer && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
        run.out = ReadAll(out);
        run.err = ReadAll(err);
    }
    for (const int descriptor : {out, err}) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    return run;
}

/// Copies what the packer reads of the sample's sources into `folder`, for a test to change.
inline void CopySampleSources(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const char* name :
         {"content", "update", "resources.json", "Launch.scene", "publish_settings.json"}) {
        std::filesystem::copy(std::filesystem::path(QL_SAMPLE_SOURCE_PATH) / name, folder / name,
                              std::filesystem::copy_options::recursive);
    }
}

/// The sample as its build packs it, from `sources`: a folder that holds what sample/ does.
struct SampleSources {
    std::string sources = QL_SAMPLE_SOURCE_PATH;
    std::string keys;
    /// More options, as "--app-version".
    std::vector<std::string> options;

    [[nodiscard]] std::vector<std::string> Arguments(const char* command,
                                                     const std::string& game) const {
        std::vector<std::string> arguments = {
            command,
            "--manifest",
            sources + "/resources.json",
            "--keys",
            keys,
            "--content",
            sources + "/content",
            "--content",
            std::string("AotDlls/SampleProtocol.bytes=") + QL_SAMPLE_PROTOCOL_PATH,
            "--content",
            "HotfixDlls/SampleGame.bytes=" + game};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }

    /// The package, of content/ and the code's first build.
    [[nodiscard]] PackerRun Package(const std::string& output) const {
        auto arguments = Arguments("package", QL_SAMPLE_GAME_PATH);
        arguments.insert(arguments.end(), {"--output", output});
        return RunPacker(arguments);
    }

    /// The update: update/, the art, the shaders and the code's update over the package's.
    [[nodiscard]] PackerRun Publish(const std::string& cdn,
                                    const std::string& game = QL_SAMPLE_GAME_UPDATE_PATH) const {
        auto arguments = Arguments("publish", game);
        arguments.insert(arguments.end(),
                         {"--content", sources + "/update", "--content",
                          std::string(QL_SAMPLE_BUILD_PATH) + "/art", "--content",
                          std::string("Effects/Shaders=") + QL_EFFECT_SHADERS_PATH, "--cdn", cdn});
        return RunPacker(arguments);
    }
};

}  // namespace QL::Testing
