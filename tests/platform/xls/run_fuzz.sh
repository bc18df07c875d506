#!/bin/sh
# Builds the reader's libFuzzer target with clang++ and runs it for a bounded time.
# Usage: run_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -eu
src=$1
out=$2/xls_fuzz
seconds=${3:-60}
command -v clang++ >/dev/null || { echo "clang++ is missing"; exit 1; }
mkdir -p "$out/obj" "$out/corpus"
flags="-std=c++20 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined -I$src"
# The reader with the model and runtime sources it needs, instrumented for the fuzzer.
# An object is rebuilt when its source is newer; any header newer than the last complete
# build makes every object stale, since objects of one old layout crash beside new ones.
stamp="$out/obj/built.stamp"
if [ ! -f "$stamp" ] || [ -n "$(find "$src/platform" "$src/tests/platform/xls" -name '*.h' \
                                 -newer "$stamp" | head -n 1)" ]; then
  rm -f "$out"/obj/*.o "$stamp"
fi
objs=""
for f in "$src"/tests/platform/xls/fuzz_reader.cpp "$src"/platform/xls/*.cpp \
         "$src"/platform/workbook/*.cpp "$src"/platform/workbook/calc/*.cpp \
         "$src"/platform/fs/*.cpp "$src"/platform/basic/*.cpp; do
  o="$out/obj/$(echo "$f" | sed 's|/|_|g').o"
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ]; then
    rm -f "$o"  # a failed compile must not leave the old object behind
    clang++ $flags -fsanitize=fuzzer-no-link -c "$f" -o "$o" &
  fi
  objs="$objs $o"
done
wait
for o in $objs; do [ -f "$o" ] || { echo "compiling $o failed"; exit 1; }; done
clang++ $flags -fsanitize=fuzzer $objs -o "$out/fuzz_reader"
touch "$stamp"
# Seeds: the real-world corpus.
for f in "$src"/../shared/corpus/xls/*/*.xls; do
  [ -f "$f" ] && cp "$f" "$out/corpus/seed_$(basename "$f")"
done
exec "$out/fuzz_reader" -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 "$out/corpus"
