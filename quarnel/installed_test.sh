#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed quarnel there with no display.
# Usage: installed_test.sh BUILD_DIR SAMPLE.nod
set -euo pipefail
build=$1
sample=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
bin="$prefix/bin/quarnel"
fail() { echo "installed_test: $*" >&2; exit 1; }

# Whole output first: with pipefail, grep -q closing the pipe early would fail ldd (SIGPIPE).
libs=$(ldd "$bin")
grep -q "$prefix/.*libzelcommon" <<<"$libs" || fail "the installed program does not load the installed library"
[ -s "$prefix/bin/quarnel_e.html" ] && [ -s "$prefix/bin/quarnel.html" ] || fail "help pages missing beside the program"

cd "$prefix"
cp "$sample" site.nod
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" "$@"; }
out=$(run construct site.nod --convex-hull --picture monitor.png) || fail "construct failed"
grep -q '^points read: 52$' <<<"$out" || fail "unexpected construct output: $out"
[ -s site.tri ] || fail "no triangle file"
[ "$(grep -c . site.tri)" -eq "$(sed -n 's/^triangles written: //p' <<<"$out")" ] || fail "triangle count differs"
run draw site.nod --style 3d-facets --picture facets.png >/dev/null || fail "draw failed"
[ "$(identify -format '%m %w %h' facets.png)" = "PNG 600 600" ] || fail "facet picture is not a 600x600 PNG"
[ "$(identify -format '%m %w %h' monitor.png)" = "PNG 600 600" ] || fail "monitor picture is not a 600x600 PNG"
if run construct missing.nod 2>err.txt; then fail "a missing node file succeeded"; fi
[ "$(wc -l <err.txt)" -eq 1 ] || fail "more than one line of reason: $(cat err.txt)"
echo "installed_test: ok ($prefix)"
