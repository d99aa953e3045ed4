#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace QL {

/// An invalid argument or a broken invariant of the framework.
class FrameworkException : public std::runtime_error {
public:
    explicit FrameworkException(const std::string& message = "A framework error occurred.",
                                std::exception_ptr innerException = nullptr)
        : std::runtime_error(message) {
        m_InnerException = std::move(innerException);
    }

    /// The failure that led to this one, or null.
    [[nodiscard]] std::exception_ptr InnerException() const { return m_InnerException; }

private:
    std::exception_ptr m_InnerException;
};

}  // namespace QL
