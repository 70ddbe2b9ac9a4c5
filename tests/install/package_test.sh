#!/usr/bin/env bash
# Packages the build as a .deb with CPack, unpacks it into a scratch root
# (dpkg -x) and runs the programs from there: chronolyctl --help, and
# chronoly on the offscreen platform for a few seconds, ended by SIGTERM.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/out/chronoly_*.deb)
dpkg-deb --info "$deb" > "$scratch/info"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6svg6 libqt6multimedia6 libx11-6 libxtst6 libc6; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb --contents "$deb" > "$scratch/contents"
grep -q "./usr/share/chronoly/RX40.HLP" "$scratch/contents" || fail "RX40.HLP is not packaged"
grep -q "./usr/share/man/man1/chronolyctl.1" "$scratch/contents" || fail "no manual page"

root="$scratch/root"
dpkg -x "$deb" "$root"
grep -qx "Exec=/usr/bin/chronoly --user" "$root/usr/share/applications/"*.desktop \
    || fail "the packaged launcher does not start /usr/bin/chronoly --user"

mkdir "$scratch/home"
cd "$scratch/home"
"$root/usr/bin/chronolyctl" --help | grep -q "^usage: chronolyctl" || fail "chronolyctl --help"

HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
    "$root/usr/bin/chronoly" --user -platform offscreen > "$scratch/chronoly.log" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2> /dev/null || { cat "$scratch/chronoly.log"; fail "chronoly ended by itself"; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || { cat "$scratch/chronoly.log"; fail "chronoly ended with $status after SIGTERM"; }
[[ -f "$scratch/home/data/chronoly/SM.KDB" ]] || fail "chronoly --user made no SM.KDB in its folder"
echo "packaged, unpacked and run: $(basename "$deb")"
