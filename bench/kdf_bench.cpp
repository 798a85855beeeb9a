// The store key's derivation (PBKDF2-HMAC-SHA1, 64000 rounds, as every store file is keyed
// with) and one page's HMAC: what a new file, the first open of a file in a run, and each
// page written cost in hashing.
#include <benchmark/benchmark.h>

#include <string>

#include "db/dao/kdf.h"
#include "db/store_file.h"

namespace velmora {
namespace {

void BM_StoreKeyDerivation(benchmark::State& state) {
    const std::string salt(16, '\x5a');
    for (auto _ : state)
        benchmark::DoNotOptimize(kdf::Pbkdf2HmacSha1(kStorePassword, salt, 64000, 32));
}
BENCHMARK(BM_StoreKeyDerivation)->Unit(benchmark::kMillisecond);

void BM_PageHmac(benchmark::State& state) {
    const std::string key(32, '\x11');
    const std::string page(980, '\x22'); // a 1024-byte page up to its IV, and its number
    for (auto _ : state)
        benchmark::DoNotOptimize(kdf::HmacSha1(key, page));
}
BENCHMARK(BM_PageHmac)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora
