// libFuzzer entry: every input is a script of command lines for a fresh
// engine (see command_harness.h for how it is capped and confined).
#include <cstddef>
#include <cstdint>

#include "fuzz/command_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    runHarnessInput(data, size);
    return 0;
}
