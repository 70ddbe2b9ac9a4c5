#!/usr/bin/env bash
# Installs the build into a scratch prefix as `cmake --install` does and
# checks what a desktop needs of it: every file in its place, the menu
# entry and the metainfo as their validators read them, the launcher naming
# the installed program, and the programs running from there.
# Usage: install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1"
app_id="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" || {
    cat "$scratch/install.log"; fail "cmake --install"; }

for file in \
        bin/chronoly bin/chronolyctl \
        share/chronoly/RX40.HLP share/chronoly/KEYCODES.TXT \
        "share/applications/$app_id.desktop" \
        "share/icons/hicolor/scalable/apps/$app_id.svg" \
        "share/metainfo/$app_id.metainfo.xml" \
        share/man/man1/chronoly.1 share/man/man1/chronolyctl.1 \
        share/bash-completion/completions/chronolyctl; do
    [[ -s "$prefix/$file" ]] || fail "$file is missing or empty"
done

desktop="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "Exec=$prefix/bin/chronoly --user" "$desktop" || fail "the launcher does not start $prefix/bin/chronoly --user"
grep -qx "Icon=$app_id" "$desktop" || fail "the launcher's icon is not $app_id"
grep -qx "StartupWMClass=Chronoly" "$desktop" || fail "StartupWMClass"
grep -qx "Categories=Utility;Office;Calendar;" "$desktop" || fail "Categories"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

# From an unrelated folder, as a user would run them.
cd "$scratch"
"$prefix/bin/chronolyctl" --help | grep -q "^usage: chronolyctl" || fail "chronolyctl --help"
"$prefix/bin/chronoly" --help | grep -q "^usage: chronoly" || fail "chronoly --help"
echo "installed and checked in $prefix"
