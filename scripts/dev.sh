#!/usr/bin/env bash
# One entry point for developers and CI:
#   dev.sh run [app options]   install what is missing, build, start the orvanta app
#   dev.sh test                install what is missing, build with sanitizers, run every test
#   dev.sh bench               build optimised and run the benchmarks
#   dev.sh fuzz [seconds]      build the libFuzzer targets with clang and run each one
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmd="${1:-test}"
shift || true

bash "$ROOT/scripts/deps.sh"

# ccache speeds repeated builds where it is installed; the build does not need it.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure() { # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" "${LAUNCHER[@]}" "$@" >/dev/null
}

case "$cmd" in
  run)
    configure "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF -DORVANTA_BENCH=OFF
    cmake --build "$ROOT/build/release" -j "$JOBS" --target orvanta
    exec "$ROOT/build/release/app/orvanta" "$@"
    ;;
  test)
    # The suite twice: under the address and undefined-behaviour sanitizers, and plain in Release, where
    # a test that only passes because a sanitizer keeps freed memory apart shows up.
    configure "$ROOT/build/test" -DCMAKE_BUILD_TYPE=Debug -DORVANTA_BENCH=OFF "-DORVANTA_SANITIZE=address;undefined"
    configure "$ROOT/build/release-test" -DCMAKE_BUILD_TYPE=Release -DORVANTA_BENCH=OFF -DORVANTA_SANITIZE=
    cmake --build "$ROOT/build/test" -j "$JOBS"
    cmake --build "$ROOT/build/release-test" -j "$JOBS"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    echo "== tests with sanitizers"
    ctest --test-dir "$ROOT/build/test" --output-on-failure -j "$JOBS" --timeout 600
    echo "== tests in Release"
    ctest --test-dir "$ROOT/build/release-test" --output-on-failure -j "$JOBS" --timeout 600
    ;;
  bench)
    configure "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF
    cmake --build "$ROOT/build/bench" -j "$JOBS"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    for b in "$ROOT"/build/bench/bench/bench_*; do
      [ -x "$b" ] && "$b" "$@"
    done
    ;;
  fuzz)
    secs="${1:-60}"
    configure "$ROOT/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DORVANTA_TESTS=OFF -DORVANTA_BENCH=OFF -DORVANTA_FUZZ=ON "-DORVANTA_SANITIZE=address;undefined"
    cmake --build "$ROOT/build/fuzz" -j "$JOBS"
    for f in "$ROOT"/build/fuzz/fuzz/fuzz_*; do
      [ -x "$f" ] || continue
      corpus="$ROOT/build/fuzz/corpus/$(basename "$f")"
      mkdir -p "$corpus"
      seeds="$ROOT/fuzz/seeds/$(basename "$f")"
      echo "== $(basename "$f") for ${secs}s"
      "$f" -max_total_time="$secs" -print_final_stats=1 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" )
    done
    ;;
  *)
    echo "usage: dev.sh run|test|bench|fuzz" >&2
    exit 2
    ;;
esac
