#pragma once

namespace lh {

/// The memory the program holds now, in MiB: natively the resident set of the process; in the
/// browser the wasm heap in use (what malloc has handed out), since a page has no resident set
/// of its own to read.
double memoryInUseMegabytes();

}  // namespace lh
