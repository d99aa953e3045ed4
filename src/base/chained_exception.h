#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace QL {

/// An error that can carry the one that led to it.
class ChainedException : public std::runtime_error {
public:
    explicit ChainedException(const std::string& message,
                              std::exception_ptr innerException = nullptr)
        : std::runtime_error(message) {
        m_InnerException = std::move(innerException);
    }

    /// Null when there is none.
    [[nodiscard]] std::exception_ptr InnerException() const { return m_InnerException; }

private:
    std::exception_ptr m_InnerException;
};

}  // namespace QL
