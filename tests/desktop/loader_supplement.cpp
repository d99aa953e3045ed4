// A metadata supplement as the code loader sees one: symbols for the modules after it to link with.

extern "C" {

[[gnu::visibility("default")]] int QlDependentLoads = 0;

[[gnu::visibility("default")]] void QlNoteDependentLoaded() {
    ++QlDependentLoads;
}
}
