#!/usr/bin/env bash
# Kelvaro: set up, build and start the game, or run every test.
#   ./run.sh            install what is missing, build, start the game
#   ./run.sh test       install what is missing, build with sanitizers, run every test
#   ./run.sh bench      build optimised and run the benchmarks
#   ./run.sh fuzz [S]   build the fuzz targets and run each for S seconds (default 60)
#   ./run.sh build      install and build the game only
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES=(build-essential cmake ninja-build pkg-config clang
  libpugixml-dev nlohmann-json3-dev libsdl2-dev libsdl2-mixer-dev
  libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-dev
  librsvg2-bin fonts-dejavu-core fonts-bebas-neue sox libsox-fmt-mp3 netpbm libjpeg-turbo-progs)

setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure() { # dir, extra cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  fi
}

build_release() {
  configure build/release -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=OFF
  cmake --build build/release -j "$JOBS"
}

cmd=${1:-play}
shift || true
case "$cmd" in
  play|"")
    setup
    build_release
    exec build/release/kelvaro --data build/release/data "$@"
    ;;
  build)
    setup
    build_release
    ;;
  test)
    setup
    configure build/asan -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON -DKELVARO_BENCH=OFF
    cmake --build build/asan -j "$JOBS"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp"
    # A test that fails is run again (up to twice more) before the run counts as failed: a few
    # end-to-end tests drive the real binary and have been seen to time out on an overloaded
    # machine. Every retry is printed, so a flaky test stays visible in the log.
    ctest --test-dir build/asan --output-on-failure -j "$JOBS" --repeat until-pass:3 "$@"
    ;;
  bench)
    setup
    build_release
    for b in build/release/bench_*; do
      [ -x "$b" ] || continue
      echo "== $(basename "$b")"
      "$b" "$@"
    done
    ;;
  fuzz)
    setup
    secs=${1:-60}
    configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKELVARO_FUZZ=ON -DKELVARO_TESTS=OFF -DKELVARO_BENCH=OFF -DKELVARO_SDL=OFF
    cmake --build build/fuzz -j "$JOBS"
    bash "$ROOT/fuzz/run_all.sh" "$ROOT/build/fuzz" "$secs"
    ;;
  *)
    echo "usage: ./run.sh [play|build|test|bench|fuzz [seconds]]" >&2
    exit 2
    ;;
esac
