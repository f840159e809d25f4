// One libFuzzer program per reader: VELKARO_FUZZ_CASE names the function of fuzz_cases.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velkaro_fuzz::VELKARO_FUZZ_CASE({data, size});
  return 0;
}
