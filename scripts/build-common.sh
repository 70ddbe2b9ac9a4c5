# Shared by scripts/run and scripts/test: configure a build directory once and
# build it. Usage: build_tree DIR [extra cmake arguments...]
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/chronoly-ccache}"

build_tree() {
    local dir="$1"; shift
    if [[ ! -f "$ROOT/$dir/build.ninja" ]]; then
        cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@"
    fi
    cmake --build "$ROOT/$dir" --parallel "$(nproc)"
}
