/*
 * Keeps the process-wide registry of run-time types. InternType finds or creates the one Type for
 * a type_info and may give it traits later; conversions and object creation go through the
 * functions in those traits. One mutex guards the table, which also caches the answers about
 * assignability. Member lists are built separately, on the first call that needs them.
 */
#include "platform/runtime/type.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <typeindex>
#include <unordered_map>

#include <cxxabi.h>

#include "platform/runtime/type_builder.h"

namespace QL::Platform {
namespace {

struct TypeTable {
    std::mutex mutex;
    // Shared objects may each carry a type_info for one type; those compare equal by name.
    std::unordered_map<std::type_index, Type> byName;
    // Spares the lookup by name once the address of a type_info has been met; several addresses
    // may lead to one Type.
    std::unordered_map<const std::type_info*, Type*> byAddress;
    std::map<std::pair<const Type*, const Type*>, bool> assignable;
};

TypeTable& Table() {
    static auto& s_Table = *new TypeTable;
    return s_Table;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

/// Where the last scope of a dotted name begins; dots among template arguments do not count.
std::size_t FindNameStart(std::string_view fullName) {
    // Scanning backwards, "A.B<C.D>" skips the dot between the angle brackets and answers 2, where
    // "B<C.D>" begins.
    int depth = 0;
    for (std::size_t i = fullName.size(); i > 0; --i) {
        const char c = fullName[i - 1];
        depth += (c == '>') - (c == '<');
        if (c == '.' && depth == 0) {
            return i;
        }
    }
    return 0;
}

}  // namespace

std::string DottedName(const std::type_info& info) {
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(info.name(), nullptr, nullptr, nullptr), std::free);
    std::string name = demangled ? demangled.get() : info.name();
    // Must come before the next replacement, which would break up the "::" that this text
    // contains.
    ReplaceAll(name, "(anonymous namespace)::", "");
    ReplaceAll(name, "::", ".");
    return name;
}

const Type& InternType(const std::type_info& info, const TypeTraits* traits) {
    TypeTable& table = Table();
    const std::scoped_lock lock(table.mutex);
    Type*& type = table.byAddress[&info];
    if (!type) {
        const auto index = static_cast<int>(table.byName.size());
        // The map's elements never move, so the address stays valid as the table grows. For a type
        // already known through another type_info, the new index is dropped.
        type = &table.byName.try_emplace(info, info, index).first->second;
    }
    if (traits && !type->HasTraits()) {
        type->m_Traits = traits;
    }
    return *type;
}

Type::Type(const std::type_info& info, int index)
    : m_Index(index), m_FullName(DottedName(info)), m_NameStart(FindNameStart(m_FullName)) {}

std::string_view Type::Name() const {
    return std::string_view(m_FullName).substr(m_NameStart);
}

std::string_view Type::Namespace() const {
    // Leaves out the dot before the name: for "A.B" the name starts at 2, and one character
    // remains.
    return std::string_view(m_FullName).substr(0, m_NameStart > 0 ? m_NameStart - 1 : 0);
}

bool Type::IsInterface() const {
    const std::string_view name = Name();
    return IsAbstract() && name.size() > 1 && name[0] == 'I' && name[1] >= 'A' && name[1] <= 'Z';
}

bool Type::IsAssignableFrom(const Type& other) const {
    if (*this == other) {
        return true;
    }
    // Answered without caching, since a type may learn its traits later and a stored false would
    // then be out of date.
    if (!HasTraits() || !other.HasTraits()) {
        return false;
    }
    TypeTable& table = Table();
    const std::scoped_lock lock(table.mutex);
    const auto [answer, isNew] = table.assignable.try_emplace({this, &other});
    if (isNew) {
        answer->second = Traits().catchPointer(other.Traits().throwPointer, nullptr).has_value();
    }
    return answer->second;
}

void* Type::Upcast(void* object, const Type& base) const {
    if (*this == base) {
        return object;
    }
    if (!base.IsAssignableFrom(*this)) {
        throw std::bad_cast();
    }
    return *base.Traits().catchPointer(Traits().throwPointer, object);
}

void* Type::Create(const Type& base) const {
    // Checked before anything is constructed, so a mismatch throws without leaving an object
    // behind.
    if (!base.IsAssignableFrom(*this)) {
        throw std::bad_cast();
    }
    // The pointer must be that of the `base` part, as CreateInstance casts it from void* straight
    // to its `Base`.
    return Traits().create ? Upcast(Traits().create(), base) : nullptr;
}

const std::vector<Field>& Type::Fields() const {
    DescribeOnce();
    return m_Fields;
}

const PrivateMember* Type::FindPrivateMember(PrivateMember::Kind kind,
                                             std::string_view name) const {
    DescribeOnce();
    const auto found = std::ranges::find_if(m_PrivateMembers, [&](const PrivateMember& member) {
        return member.owner == this && member.kind == kind && member.name == name;
    });
    return found != m_PrivateMembers.end() ? &*found : nullptr;
}

const TypeTraits& Type::Traits() const {
    static constexpr TypeTraits Unknown{.isClass = true};
    // Loaded once, so that the test and the use see the same pointer.
    const TypeTraits* traits = m_Traits;
    return traits ? *traits : Unknown;
}

// Members are listed on first use, not with the type, so that a record may contain its own kind.
void Type::DescribeOnce() const {
    // A type without traits does not use up the once_flag, so it can still be described after it
    // has learned them.
    if (const auto describe = Traits().describe) {
        std::call_once(m_Described, [&] {
            TypeBuilder builder(*this);
            describe(builder);
        });
    }
}

}  // namespace QL::Platform
