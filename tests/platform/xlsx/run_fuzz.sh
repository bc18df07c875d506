#!/bin/sh
# Builds the .xlsx reader's libFuzzer target with clang++ and runs it for a bounded time.
# Usage: run_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -eu
src=$1
out=$2/xlsx_fuzz
seconds=${3:-}
[ -n "$seconds" ] || seconds=60
for lib in libzip expat zlib; do
  pkg-config --exists $lib || { echo "$lib is missing"; exit 1; }
done
# shellcheck disable=SC2046
sh "$src/tests/support/build_fuzzer.sh" "$src" "$out" xlsx $(pkg-config --libs libzip expat zlib)
mkdir -p "$out/corpus"
# Seeds: the real-world packages whole (first byte even), and their XML parts placed in a
# package of the target's own (first byte odd, parts joined by \001).
corpus=${KQ_XLSX_CORPUS:-$src/../shared/corpus/xlsx}
for f in "$corpus"/*/*.xlsx; do
  [ -f "$f" ] || continue
  seed="$out/corpus/seed_$(basename "$f")"
  [ -f "$seed" ] && continue
  { printf '\000'; cat "$f"; } > "$seed"
  if command -v unzip >/dev/null; then
    { printf '\001'; unzip -p "$f" xl/worksheets/sheet1.xml 2>/dev/null | head -c 60000; printf '\001';
      unzip -p "$f" xl/styles.xml 2>/dev/null | head -c 30000; printf '\001';
      unzip -p "$f" xl/sharedStrings.xml 2>/dev/null | head -c 30000; } > "$seed.xml" || true
  fi
done
exec "$out/fuzz_reader" -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 -dict="$src/tests/platform/xlsx/fuzz_xml.dict" "$out/corpus"
