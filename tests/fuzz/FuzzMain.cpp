// The libFuzzer entry of one fuzz target, named by TANGLO_FUZZ_TARGET when it is built.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        TANGLO_FUZZ_TARGET(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const FuzzFinding& finding) {
        std::fprintf(stderr, "fuzz finding: %s\n", finding.What.c_str());
        std::abort();
    }
    return 0;
}
