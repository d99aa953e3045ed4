// A module that only links when the supplement has been loaded before it.

extern "C" void QlNoteDependentLoaded();

namespace {

[[maybe_unused]] const bool s_Noted = (QlNoteDependentLoaded(), true);

}  // namespace
