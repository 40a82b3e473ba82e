#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each for a while, one after another.
#   fuzz.sh [seconds per target] [target...]   default 180 s and every target; make test runs it for a few
#                                               seconds as a smoke test
# Seeds: Drivane's own INI samples and small pictures (fuzz/seeds) and the picture suites in
# ../shared/corpora, used in place. New inputs collect in build/fuzz/corpus/<target>, crashes in
# build/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_ini fuzz_convert fuzz_datetime fuzz_canvas)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ is not installed (scripts/ensure-deps.sh test installs it)"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ cannot link libFuzzer here (libclang-rt-14-dev is missing)"
  exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build=build/fuzz
corpora=../shared/corpora
mkdir -p "$build/artifacts"

# The suites hold READMEs and reference PNGs too; the converter's seeds are links to their pictures.
pictures="$build/seeds/pictures"
rm -rf "$pictures"
mkdir -p "$pictures"
if [[ -d "$corpora" ]]; then
  n=0
  while IFS= read -r -d '' file; do
    n=$((n + 1))
    ln -s "$(realpath "$file")" "$pictures/$n-$(basename "$file")"
  done < <(find "$corpora" -type f \( -iname '*.bmp' -o -iname '*.dib' -o -iname '*.jpg' -o -iname '*.jpeg' \
    -o -iname '*.gif' -o -iname '*.heic' -o -iname '*.heif' -o -iname '*.avif' -o -iname '*.avifs' \) -size -2M \
    -print0 | sort -z)
else
  echo "fuzz: $corpora is missing; the converter starts from no seeds"
fi

# The canvas target reads a layout before the picture: the smaller pictures, each behind one of a few
# layouts (placement, screen size, monitors) taken in turn.
canvas_seeds="$build/seeds/canvas"
rm -rf "$canvas_seeds"
mkdir -p "$canvas_seeds"
layouts=('\x00\x1f\x17\x00' '\x01\xff\xc7\x02\x00\x00\x7f\xc7\x84\x00\x7f\xc7' '\x02\x27\x13\x01\x02\x02\x10\x08'
  '\x01\x3f\x3f\x03\x00\x00\x3f\x3f\x10\x10\x08\x08\x30\x04\x0f\x3f')
n=0
for picture in "$pictures"/*; do
  [[ -e "$picture" && $(stat -L -c %s "$picture") -lt 65536 ]] || continue
  { printf "${layouts[$((n % ${#layouts[@]}))]}"; cat "$picture"; } >"$canvas_seeds/$n"
  n=$((n + 1))
done

run() {
  local target=$1
  shift
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  local log="$build/$target.log"
  # One job at a time: the machine is shared. -timeout flags a single input that hangs. -handle_xfsz=0:
  # the converter's target limits its file size and takes the refused write as an error path.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -handle_xfsz=0 \
      -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" "$corpus" "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $target FAILED (input in $build/artifacts)"
    return 1
  fi
  local done_line execs
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  echo "fuzz: $target ok: ${execs:-?} execs; ${done_line#*DONE }"
}

status=0
for target in "${targets[@]}"; do
  case "$target" in
    fuzz_ini) run fuzz_ini fuzz/seeds/ini || status=1 ;;
    fuzz_convert) run fuzz_convert "$pictures" fuzz/seeds/convert || status=1 ;;
    fuzz_datetime) run fuzz_datetime || status=1 ;;
    fuzz_canvas) run fuzz_canvas "$canvas_seeds" || status=1 ;;
    *) echo "fuzz: no target $target"; status=1 ;;
  esac
done
exit $status
