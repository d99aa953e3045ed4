#pragma once

/// The benchmarks of frames and modules. Main thread.
namespace QL::Bench {

/// Brings all modules up, once in the process, with nothing that would read or write a file: the
/// scene that the benchmarks of a frame share, whichever of them runs first.
void LaunchModules();

}  // namespace QL::Bench
