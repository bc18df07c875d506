#!/bin/sh
# Builds the reader's libFuzzer target with clang++ and runs it for a bounded time.
# Usage: run_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -eu
src=$1
out=$2/xls_fuzz
seconds=${3:-60}
command -v clang++ >/dev/null || { echo "clang++ is missing"; exit 1; }
mkdir -p "$out/obj" "$out/corpus"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$src"
# The model and runtime sources the reader needs, built with the fuzzer's instrumentation.
sources="$src/tests/platform/xls/fuzz_reader.cpp $src/platform/xls/*.cpp"
for f in $src/platform/excel/model/*.cc $src/platform/basic/*.cpp; do sources="$sources $f"; done
objs=""
for f in $sources; do
  o="$out/obj/$(echo "$f" | sed 's|/|_|g').o"
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ]; then
    case "$f" in
      */fuzz_reader.cpp) clang++ $flags -c "$f" -o "$o" ;;
      *) clang++ $(echo $flags | sed 's/fuzzer,/fuzzer-no-link,/') -c "$f" -o "$o" ;;
    esac
  fi
  objs="$objs $o"
done
clang++ $flags $objs -o "$out/fuzz_reader"
# Seeds: the real-world corpus and the fixtures' files.
for f in /work/shared/corpus/xls/*/*.xls; do [ -f "$f" ] && cp -n "$f" "$out/corpus/" 2>/dev/null || true; done
exec "$out/fuzz_reader" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 "$out/corpus"
