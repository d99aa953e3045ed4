#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace QL::Testing {

/// Runs the sample's packer on `sources` into `output`, as the build does, with `options` before
/// them and its standard output thrown away. Answers its exit status, or -1 when it did not run
/// or did not exit.
inline int RunPacker(const std::string& sources, const std::string& output,
                     const std::vector<std::string>& options = {}) {
    std::vector<std::string> words = {QL_PACKER_PATH};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), {sources, output, QL_SAMPLE_PROTOCOL_PATH, QL_SAMPLE_GAME_PATH,
                               QL_SAMPLE_GAME_UPDATE_PATH});
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t packer = 0;
    const int failure = posix_spawn(&packer, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failure != 0 || waitpid(packer, &status, 0) != packer || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace QL::Testing
