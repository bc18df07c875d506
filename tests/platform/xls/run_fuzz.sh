#!/bin/sh
# Builds the reader's libFuzzer target with clang++ and runs it for a bounded time.
# Usage: run_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -eu
src=$1
out=$2/xls_fuzz
seconds=${3:-60}
sh "$src/tests/support/build_fuzzer.sh" "$src" "$out" xls
mkdir -p "$out/corpus"
# Seeds: the real-world corpus.
for f in "$src"/../shared/corpus/xls/*/*.xls; do
  [ -f "$f" ] && cp "$f" "$out/corpus/seed_$(basename "$f")"
done
exec "$out/fuzz_reader" -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 "$out/corpus"
