#pragma once

#include <memory>

namespace QL {

/// A record that ReferencePool can hand out again.
class IReference {
public:
    virtual ~IReference() = default;

    /// Makes the record like a new one, dropping all that it holds. Runs on every release.
    virtual void Clear() = 0;

protected:
    IReference() = default;

    // A record's place in its pool is no part of its value.
    IReference(const IReference& /*other*/) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): nothing is assigned
    IReference& operator=(const IReference& /*other*/) { return *this; }

private:
    friend class SpareReferences;

    IReference* m_NextSpare = nullptr;
    bool m_IsSpare = false;
};

struct ReturnToPool {
    /// ReferencePool::Release, except that a failure is logged: a destructor cannot throw.
    void operator()(IReference* reference) const noexcept;
};

/// Owns a record, and releases it to ReferencePool at the end of its scope.
template <class T>
using Pooled = std::unique_ptr<T, ReturnToPool>;

}  // namespace QL
