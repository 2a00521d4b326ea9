#!/usr/bin/env bash
# Builds the native core (plain and with sanitizers) and the Windows programs.
# Usage: tools/build.sh [native|asan|windows|fuzz]...   (default: native asan windows)
set -eu
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(native asan windows)
jobs=$(nproc)
for t in "${targets[@]}"; do
  case "$t" in
    native)
      cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
      cmake --build build/native -j "$jobs" ;;
    asan)
      cmake -S . -B build/native-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELLON_SANITIZE=ON \
            -DQUELLON_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
      cmake --build build/native-asan -j "$jobs" ;;
    fuzz)
      cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLON_FUZZ=ON -DQUELLON_BENCH=OFF \
            -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
      cmake --build build/fuzz -j "$jobs" ;;
    windows)
      cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
      cmake --build build/windows -j "$jobs" ;;
    *) echo "unknown build: $t" >&2; exit 2 ;;
  esac
done
