// libFuzzer's entry for one target, named by VELMORA_FUZZ_TARGET when compiled.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmora::fuzz::VELMORA_FUZZ_TARGET(data, size);
}
