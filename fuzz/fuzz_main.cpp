// One libFuzzer binary per target: SKR_FUZZ_TARGET names the function of
// targets.h that takes the input.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup_once();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return SKR_FUZZ_TARGET(data, size);
}
