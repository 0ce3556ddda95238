#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a bounded time
# (PLR_FUZZ_SECONDS, 30 unless set) through CTest. New inputs are kept in
# build-fuzz/fuzz/corpus/, crashing inputs land in build-fuzz/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${PLR_FUZZ_SECONDS:-30}
if [[ ! -f build-fuzz/CMakeCache.txt ]]; then
    CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DPLR_FUZZ=ON -DPLR_BENCH=OFF
fi
cmake -B build-fuzz -DPLR_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build-fuzz -j2 --target fuzz_seeds fuzz_dbf fuzz_ntx
cd build-fuzz
ctest -L fuzz --output-on-failure
