#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it from this build, dpkg-deb unpacks it
# into a scratch root (a test does not install system-wide), and the unpacked kqhost makes
# its demonstration from the package's own files.
# Usage: deb_package_test.sh CPACK BUILD_DIR   (exit 77: skipped)
set -euo pipefail
cpack=$1
build=$2
if ! command -v dpkg-deb > /dev/null; then
  echo "dpkg-deb is not installed: the Debian package is not tested"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
debs=("$scratch"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no .deb: ${debs[*]}"
deb=${debs[0]}
info=$(dpkg-deb --info "$deb")
for field in "Package: kq-reports" "Depends: .*libsqlite3-0"; do
  grep -q "$field" <<< "$info" || fail "the control file lacks $field: $info"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/kqhost usr/bin/kqcheck usr/lib/kq/kqhost usr/lib/kq/libmonthsheet.so \
         usr/lib/kq/libtallysheet.so usr/lib/kq/libkqhost_components.so usr/lib/kq/libkq_basic.so \
         usr/share/kq/templates/考勤月报表.xls usr/share/kq/templates/考勤汇总表.xls \
         usr/share/kq/templates/工资明细报表.xls usr/share/man/man1/kqhost.1 usr/share/man/man1/kqcheck.1 \
         usr/share/doc/kq/README.md usr/share/doc/kq/docs/scripting.md usr/share/doc/kq/docs/templates.md; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
# The programs find their libraries beside themselves, never in the build.
if command -v readelf > /dev/null; then
  for f in "$root"/usr/lib/kq/*; do
    runpath=$(readelf -d "$f" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
    [ -z "$runpath" ] || [ "$runpath" = '$ORIGIN' ] || fail "$f searches $runpath"
  done
fi

# Every library the package's programs need is the package's own or comes from a package it
# depends on (the sanitizers' runtimes of a test build aside).
if command -v readelf > /dev/null && command -v dpkg-query > /dev/null; then
  depends=$(sed -n 's/^ *Depends: //p' <<< "$info" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//')
  for f in "$root"/usr/lib/kq/*; do
    [ -f "$f" ] && [ ! -L "$f" ] || continue
    # The desktop toolkit is loaded only by kqhost show; the package suggests Qt for it.
    case $(basename "$f") in libkq_ui_qt.so*) continue ;; esac
    for lib in $(readelf -d "$f" 2> /dev/null | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p'); do
      [ -e "$root/usr/lib/kq/$lib" ] && continue
      case $lib in libasan.so.* | libubsan.so.*) continue ;; esac
      # awk reads to the end: leaving early would kill ldconfig with SIGPIPE, which pipefail
      # takes for a failure.
      path=$(/sbin/ldconfig -p | awk -v lib="$lib" '$1 == lib && /x86-64|64bit/ && !p { p = $NF } END { print p }')
      [ -n "$path" ] || path=$(/sbin/ldconfig -p | awk -v lib="$lib" '$1 == lib && !p { p = $NF } END { print p }')
      owner=$( { dpkg-query -S "$path" || dpkg-query -S "$(readlink -f "$path")"; } 2> /dev/null |
               head -n 1 | cut -d: -f1)
      [ -n "$owner" ] || fail "no installed package holds $lib, which $(basename "$f") needs"
      grep -Fxq "$owner" <<< "$depends" ||
        fail "$(basename "$f") needs $lib from $owner, which the package does not depend on"
    done
  done
fi

# The demonstration through the package's link in bin, in a scratch folder, with nothing of
# the build on any path.
cd "$scratch"
env -i PATH=/usr/bin:/bin HOME="$scratch" "$root/usr/bin/kqhost" demo demo > demo.log 2>&1 ||
  { cat demo.log; fail "kqhost demo from the package"; }
reports=(demo/Excel/*.xls)
[ ${#reports[@]} -eq 3 ] || { cat demo.log; fail "the demo saved ${#reports[@]} reports, not 3"; }
cmp -s demo/bin/libmonthsheet.so "$root/usr/lib/kq/libmonthsheet.so" ||
  fail "the demo's plug-in is not the package's"
grep -q "$root/usr/lib/kq/kqcheck" demo.log || { cat demo.log; fail "the demo names another kqcheck"; }

# The packaged sample template passes the packaged checker against the demo's database.
"$root/usr/bin/kqcheck" monthsheet "$root/usr/share/kq/templates/考勤月报表.xls" \
  --db demo/system/host.db --month 2024-01 > check.log 2>&1 || { cat check.log; fail "kqcheck from the package"; }
if command -v man > /dev/null; then
  man -l "$root/usr/share/man/man1/kqhost.1" 2> man.log | grep -q "kqhost export" || { cat man.log; fail "man kqhost"; }
fi
echo "kq-reports package: built, unpacked, demo run from it"
