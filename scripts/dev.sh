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

# The HTTP client, the engine-thread queue and the reference server's concurrent cases under
# ThreadSanitizer (only the suites that hold them are built).
threaded_tests() {
  configure "$ROOT/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_BENCH=OFF -DORVANTA_SANITIZE=thread
  cmake --build "$ROOT/build/tsan" -j "$JOBS" --target lxlib_tests engine_tests server_tests
  echo "== threaded tests with the thread sanitizer"
  TSAN_OPTIONS="suppressions=$ROOT/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir "$ROOT/build/tsan" --output-on-failure -j "$JOBS" --timeout 600 \
    -R '^(HttpClientTest|SchedulerTest|ServerLifeTest|ServerGuardTest)\.'
}

# A private PostgreSQL cluster for the server's tests on 127.0.0.1, with its data folder under build/,
# stopped when this script ends, whatever the outcome. ORVANTA_TEST_PG tells the tests where it is; without
# a PostgreSQL server installed, their PostgreSQL cases are skipped. initdb refuses to run as root, so
# root runs the cluster as the postgres system user.
PG_TEST_DIR=""
PG_TEST_AS=()
start_test_postgres() {
  local bin
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "== no PostgreSQL server installed: the server's PostgreSQL test cases are skipped"
    return 0
  fi
  PG_TEST_DIR="$ROOT/build/pg-test"
  rm -rf "$PG_TEST_DIR"
  mkdir -p "$PG_TEST_DIR"
  if [ "$(id -u)" -eq 0 ]; then
    PG_TEST_AS=(runuser -u postgres --)
    chown postgres: "$PG_TEST_DIR"
    if ! "${PG_TEST_AS[@]}" test -w "$PG_TEST_DIR"; then
      # The postgres user cannot reach the build folder (a home folder closed to others).
      rmdir "$PG_TEST_DIR"
      PG_TEST_DIR="$(mktemp -d /tmp/orvanta-pg-test.XXXXXX)"
      chown postgres: "$PG_TEST_DIR"
    fi
  fi
  local port=$((20000 + RANDOM % 20000))
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  trap stop_test_postgres EXIT
  "${PG_TEST_AS[@]}" "$bin/initdb" -D "$PG_TEST_DIR/data" -U orvanta -A trust -E UTF8 --locale=C \
    >"$PG_TEST_DIR/initdb.log" 2>&1 || { cat "$PG_TEST_DIR/initdb.log"; return 1; }
  # Test data need not survive a crash: no flushing to disk.
  "${PG_TEST_AS[@]}" "$bin/pg_ctl" -D "$PG_TEST_DIR/data" -l "$PG_TEST_DIR/server.log" -w -s \
    -o "-h 127.0.0.1 -p $port -c unix_socket_directories= -c max_connections=400 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start || { cat "$PG_TEST_DIR/server.log"; return 1; }
  PG_TEST_BIN="$bin"
  "$bin/createdb" -h 127.0.0.1 -p "$port" -U orvanta orvanta_test
  export ORVANTA_TEST_PG="host=127.0.0.1 port=$port user=orvanta dbname=orvanta_test"
  echo "== PostgreSQL test cluster on 127.0.0.1:$port ($PG_TEST_DIR)"
}

stop_test_postgres() {
  [ -n "$PG_TEST_DIR" ] && [ -d "$PG_TEST_DIR/data" ] || return 0
  "${PG_TEST_AS[@]}" "$PG_TEST_BIN/pg_ctl" -D "$PG_TEST_DIR/data" -m fast -w -s stop || true
}

build_fuzzers() {
  configure "$ROOT/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVANTA_TESTS=OFF -DORVANTA_BENCH=OFF -DORVANTA_FUZZ=ON "-DORVANTA_SANITIZE=address;undefined"
  cmake --build "$ROOT/build/fuzz" -j "$JOBS"
}

# Each libFuzzer target for the given seconds, over the corpus it grew before and its saved seeds.
run_fuzzers() { # seconds
  build_fuzzers
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"
  for f in "$ROOT"/build/fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    corpus="$ROOT/build/fuzz/corpus/$(basename "$f")"
    mkdir -p "$corpus"
    seeds="$ROOT/fuzz/seeds/$(basename "$f")"
    log="$ROOT/build/fuzz/$(basename "$f").log"
    echo "== $(basename "$f") for ${1}s (log: $log)"
    if ! "$f" -max_total_time="$1" -print_final_stats=1 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) >"$log" 2>&1; then
      tail -n 80 "$log"
      echo "fuzz target $(basename "$f") failed" >&2
      return 1
    fi
    grep -E 'DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
  done
}

# A short fuzz run of every target, then the clang-built server must start, read its data and answer.
fuzz_smoke() { # seconds per target
  run_fuzzers "$1"
  echo "== the server built by clang with the sanitizers starts"
  bash "$ROOT/scripts/server-smoke.sh" "$ROOT/build/fuzz/server/orvanta-server"
}

case "$cmd" in
  run)
    configure "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF -DORVANTA_BENCH=OFF
    cmake --build "$ROOT/build/release" -j "$JOBS" --target orvanta
    exec "$ROOT/build/release/app/orvanta" "$@"
    ;;
  test)
    # The suite twice: under the address and undefined-behaviour sanitizers, and plain in Release, where
    # a test that only passes because a sanitizer keeps freed memory apart shows up. Then the threaded
    # parts under the thread sanitizer, every fuzz target briefly over its saved corpus, and the server
    # built by clang with the undefined-behaviour sanitizer must start.
    configure "$ROOT/build/test" -DCMAKE_BUILD_TYPE=Debug -DORVANTA_BENCH=OFF "-DORVANTA_SANITIZE=address;undefined"
    configure "$ROOT/build/release-test" -DCMAKE_BUILD_TYPE=Release -DORVANTA_BENCH=OFF -DORVANTA_SANITIZE=
    cmake --build "$ROOT/build/test" -j "$JOBS"
    cmake --build "$ROOT/build/release-test" -j "$JOBS"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    start_test_postgres
    echo "== tests with sanitizers"
    ctest --test-dir "$ROOT/build/test" --output-on-failure -j "$JOBS" --timeout 600
    echo "== tests in Release"
    ctest --test-dir "$ROOT/build/release-test" --output-on-failure -j "$JOBS" --timeout 600
    threaded_tests
    fuzz_smoke "${FUZZ_SECONDS:-15}"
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
    run_fuzzers "${1:-60}"
    ;;
  *)
    echo "usage: dev.sh run|test|bench|fuzz" >&2
    exit 2
    ;;
esac
