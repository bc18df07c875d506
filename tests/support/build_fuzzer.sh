#!/bin/sh
# Builds a codec's reader as a libFuzzer target with clang++, compiling only what changed.
# Usage: build_fuzzer.sh SOURCE_DIR OUT_DIR CODEC [LINK_FLAGS...]
# CODEC names platform/CODEC and tests/platform/CODEC/fuzz_reader.cpp; OUT_DIR/fuzz_reader is made.
set -eu
src=$1
out=$2
codec=$3
shift 3
command -v clang++ >/dev/null || { echo "clang++ is missing"; exit 1; }
mkdir -p "$out/obj"
flags="-std=c++20 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined -I$src"
# An object is rebuilt when its source is newer; any header newer than the last complete
# build makes every object stale, since objects of one old layout crash beside new ones.
stamp="$out/obj/built.stamp"
if [ ! -f "$stamp" ] || [ -n "$(find "$src/platform" "$src/tests/platform/$codec" -name '*.h' \
                                 -newer "$stamp" | head -n 1)" ]; then
  rm -f "$out"/obj/*.o "$stamp"
fi
objs=""
for f in "$src/tests/platform/$codec/fuzz_reader.cpp" "$src/platform/$codec"/*.cpp \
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
# shellcheck disable=SC2086
clang++ $flags -fsanitize=fuzzer $objs "$@" -o "$out/fuzz_reader"
touch "$stamp"
