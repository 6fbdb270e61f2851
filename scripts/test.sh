#!/usr/bin/env bash
# Installs, builds and runs every test. Tests that need a display start their own Xvfb.
# Then builds the game with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs the unit and GL tests there: any memory fault, leak or undefined behaviour fails.
# Last, clang builds the cut's fuzz target with libFuzzer and both sanitizers in build-fuzz/ and
# runs it for a minute (tests/fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure "$@")
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_SANITIZE=ON > /dev/null
cmake --build build-asan -j "$(nproc)" --target unit_tests gl_tests
cd build-asan
ctest --output-on-failure -L 'unit|gl'
cd ..
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_FUZZ=ON > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target cut_fuzz
cd build-fuzz
ctest --output-on-failure -L fuzz
