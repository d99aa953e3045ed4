#pragma once

#include <string>

#include "support/temp_directory.h"

namespace QL::Testing {

/// A new self-signed certificate for "localhost", with its key, as PEM files.
class Certificate {
public:
    Certificate();

    [[nodiscard]] std::string File() const { return m_Directory / "certificate.pem"; }
    [[nodiscard]] std::string KeyFile() const { return m_Directory / "key.pem"; }

private:
    TempDirectory m_Directory;
};

}  // namespace QL::Testing
