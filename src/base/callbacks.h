/*
 * Names delegate types by their parameter lists: FrameworkAction returns nothing, while
 * FrameworkFunc takes the result type last, so FrameworkFunc<int, float, bool> is a
 * Platform::Delegate<bool(int, float)>.
 */
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

#include "platform/runtime/delegate.h"

namespace QL {
namespace Detail {

// Needs no body, since it is named only inside decltype.
template <class Types, std::size_t... Index>
auto FuncOf(std::index_sequence<Index...>) -> Platform::Delegate<
    std::tuple_element_t<sizeof...(Index), Types>(std::tuple_element_t<Index, Types>...)>;

}  // namespace Detail

template <class... Arguments>
using FrameworkAction = Platform::Delegate<void(Arguments...)>;

/// The last type is the result's.
template <class... Types>
using FrameworkFunc = decltype(Detail::FuncOf<std::tuple<Types...>>(
    std::make_index_sequence<sizeof...(Types) - 1>()));

}  // namespace QL
