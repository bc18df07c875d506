#!/bin/sh
# Builds the .xlsx reader's libFuzzer target with clang++ and runs it for a bounded time.
# Usage: run_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -eu
src=$1
out=$2/xlsx_fuzz
seconds=${3:-}
[ -n "$seconds" ] || seconds=60
command -v clang++ >/dev/null || { echo "clang++ is missing"; exit 1; }
for lib in libzip expat zlib; do
  pkg-config --exists $lib || { echo "$lib is missing"; exit 1; }
done
mkdir -p "$out/obj" "$out/corpus"
flags="-std=c++20 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined -I$src"
# Any header newer than the last complete build makes every object stale.
stamp="$out/obj/built.stamp"
if [ ! -f "$stamp" ] || [ -n "$(find "$src/platform" "$src/tests/platform/xlsx" -name '*.h' \
                                 -newer "$stamp" | head -n 1)" ]; then
  rm -f "$out"/obj/*.o "$stamp"
fi
objs=""
for f in "$src"/tests/platform/xlsx/fuzz_reader.cpp "$src"/platform/xlsx/*.cpp \
         "$src"/platform/workbook/*.cpp "$src"/platform/workbook/calc/*.cpp \
         "$src"/platform/fs/*.cpp "$src"/platform/basic/*.cpp; do
  o="$out/obj/$(echo "$f" | sed 's|/|_|g').o"
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ]; then
    rm -f "$o"
    clang++ $flags -fsanitize=fuzzer-no-link -c "$f" -o "$o" &
  fi
  objs="$objs $o"
done
wait
for o in $objs; do [ -f "$o" ] || { echo "compiling $o failed"; exit 1; }; done
clang++ $flags -fsanitize=fuzzer $objs $(pkg-config --libs libzip expat zlib) -o "$out/fuzz_reader"
touch "$stamp"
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
