#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each and reports executions and findings.
#   fuzz/run_all.sh BUILD_DIR [SECONDS] [TARGET...]
# Environment: FUZZ_JOBS (targets run at once, default 1), FUZZ_MAX_LEN (longest input; default:
# libFuzzer's choice, the largest seed but at least 4096 bytes).
# A dictionary fuzz/dict/<name>.dict (words of the format) is used when there is one.
# Each target starts from its seed corpus fuzz/corpus/<name>/ plus fuzz/regressions/<name>/ and
# keeps what it learns in BUILD_DIR/fuzz-corpus/<name>/; findings (crash, hang over 1 s, leak,
# sanitizer report, out of memory) are written to BUILD_DIR/fuzz-findings/<name>/.
# Exit status: 0 when every target ran clean, 1 on any finding, 2 on a usage error.
set -uo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
  echo "usage: fuzz/run_all.sh BUILD_DIR [SECONDS] [TARGET...]" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
SECS=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
JOBS=${FUZZ_JOBS:-1}
MAX_LEN=${FUZZ_MAX_LEN:-}

targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("${t#fuzz_}"); done
else
  for src in "$HERE"/fuzz_*.cpp; do
    n=$(basename "$src" .cpp)
    targets+=("${n#fuzz_}")
  done
fi

LOGS="$BUILD/fuzz-logs"
mkdir -p "$LOGS"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
export LSAN_OPTIONS=suppressions="$HERE/../tests/lsan.supp":${LSAN_OPTIONS:-}

run_one() { # name
  local name=$1 bin="$BUILD/fuzz_$1"
  local work="$BUILD/fuzz-corpus/$name" found="$BUILD/fuzz-findings/$name" log="$LOGS/$name.log"
  rm -rf "$found"
  mkdir -p "$work" "$found"
  local seeds=()
  [ -d "$HERE/corpus/$name" ] && seeds+=("$HERE/corpus/$name")
  [ -d "$HERE/regressions/$name" ] && seeds+=("$HERE/regressions/$name")
  if [ ! -x "$bin" ]; then
    echo "fuzz_$name: not built ($bin)" > "$log"
    echo "MISSING" > "$log.status"
    return
  fi
  local extra=()
  [ -n "$MAX_LEN" ] && extra+=("-max_len=$MAX_LEN")
  [ -f "$HERE/dict/$name.dict" ] && extra+=("-dict=$HERE/dict/$name.dict")
  # -close_fd_mask=3 keeps the targets' own logging out; libFuzzer and the sanitizers still report.
  ( exec "$bin" "$work" "${seeds[@]}" \
    -max_total_time="$SECS" -timeout=1 -rss_limit_mb=2048 \
    -detect_leaks=1 -print_final_stats=1 -close_fd_mask=3 \
    -artifact_prefix="$found/" "${extra[@]}" ) > "$log" 2>&1
  echo $? > "$log.status"
}

pids=()
for name in "${targets[@]}"; do
  run_one "$name" 2>/dev/null &  # the log holds the output; no job-control noise
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
done
wait

failed=0
printf '%-16s %14s %10s  %s\n' target executions exec/s result
for name in "${targets[@]}"; do
  log="$LOGS/$name.log"
  status=$(cat "$log.status" 2>/dev/null || echo "?")
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' | tail -1)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' | tail -1)
  artifacts=$(ls -1 "$BUILD/fuzz-findings/$name" 2>/dev/null)
  if [ "$status" = "0" ] && [ -z "$artifacts" ]; then
    result=clean
  else
    failed=1
    kind=$(grep -oE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-z-]+|runtime error: .*|fuzz invariant broken.*|MISSING' "$log" 2>/dev/null | head -1)
    result="FINDING (exit $status): ${kind:-see $log}"
  fi
  printf '%-16s %14s %10s  %s\n' "fuzz_$name" "${execs:-?}" "${rate:-?}" "$result"
  if [ -n "$artifacts" ]; then
    for a in $artifacts; do echo "    input: $BUILD/fuzz-findings/$name/$a"; done
  fi
done
[ $failed -eq 0 ] && echo "all targets clean (${SECS}s each)" || echo "findings: see $LOGS/<target>.log; reproduce with BUILD/fuzz_<target> INPUT"
exit $failed
