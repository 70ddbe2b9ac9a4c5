#!/usr/bin/env bash
# The generated manual pages and bash completion, as man and bash read
# them: the pages render without a warning and name every command and option
# the programs' --help lists; the completion offers commands, options, task
# IDs and files.
# Usage: manual_test.sh DOCS_DIR CHRONOLYCTL CHRONOLY
set -euo pipefail
docs="$1"
ctl="$2"
desktop="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

for page in chronoly chronolyctl; do
    MANWIDTH=80 man --warnings -l "$docs/$page.1" > "$scratch/$page.txt" 2> "$scratch/$page.warnings" \
        || fail "man $page.1"
    [[ ! -s "$scratch/$page.warnings" ]] || { cat "$scratch/$page.warnings"; fail "$page.1 has warnings"; }
done

# Every command, and every option of the overview and of each command's help.
commands=$("$ctl" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[[ -n "$commands" ]] || fail "no commands in chronolyctl --help"
for command in $commands; do
    grep -q "^   $command " "$scratch/chronolyctl.txt" || fail "chronolyctl.1 lacks the command $command"
    for option in $("$ctl" "$command" --help | awk '/^Options:/ { on = 1; next } on { print $1 }'); do
        grep -q -- "$option" "$scratch/chronolyctl.txt" || fail "chronolyctl.1 lacks $command $option"
    done
done
for option in $("$ctl" --help | awk '/^Options:/ { on = 1; next } /^$/ { on = 0 } on { print $1 }'); do
    grep -q -- "^       $option" "$scratch/chronolyctl.txt" || fail "chronolyctl.1 lacks $option"
done
for option in $("$desktop" --help | awk '/^Options:/ { on = 1; next } on { print $1 }'); do
    grep -q -- "^       $option" "$scratch/chronoly.txt" || fail "chronoly.1 lacks $option"
done

# The completion, with chronolyctl found on PATH as it is once installed.
mkdir "$scratch/bin" "$scratch/plans"
ln -s "$ctl" "$scratch/bin/chronolyctl"
"$ctl" -C "$scratch/plans" add --description one > /dev/null
"$ctl" -C "$scratch/plans" add --description two > /dev/null
touch "$scratch/plans/week.ics"
complete_line() {
    PATH="$scratch/bin:$PATH" bash -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _chronolyctl
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$docs/chronolyctl.bash-completion" "$@"
}
check() {
    local want="$1"; shift
    local got
    got="$(cd "$scratch/plans" && complete_line "$@")"
    [[ "$got" == "$want" ]] || fail "completing '$*': got '$got', wanted '$want'"
}
check "export " chronolyctl ex
check "--user " chronolyctl --us
check "--after --help --json " chronolyctl next 1 --
check "1 2 " chronolyctl next ""
check "1 2 " chronolyctl -C "$scratch/plans" show ""
check "1 2 add remove " chronolyctl script ""
check "week.ics " chronolyctl export --ical w
check "next " chronolyctl help ne
echo "manual pages and completion checked"
