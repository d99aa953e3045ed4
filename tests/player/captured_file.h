#pragma once

#include <cstdio>
#include <string>

namespace QL::Testing {

/// A file that is written to and read back, as the player's output and error.
class CapturedFile {
public:
    CapturedFile() = default;
    CapturedFile(const CapturedFile&) = delete;
    CapturedFile& operator=(const CapturedFile&) = delete;
    ~CapturedFile() { std::fclose(m_File); }

    [[nodiscard]] std::FILE* File() const { return m_File; }

    [[nodiscard]] std::string Text() const {
        std::fflush(m_File);
        std::fseek(m_File, 0, SEEK_SET);
        std::string text;
        for (int c = std::fgetc(m_File); c != EOF; c = std::fgetc(m_File)) {
            text.push_back(static_cast<char>(c));
        }
        std::fseek(m_File, 0, SEEK_END);
        return text;
    }

private:
    std::FILE* m_File = std::tmpfile();
};

}  // namespace QL::Testing
