# Shared by scripts/run and scripts/test: configure a build directory once and
# build it. Usage: build_tree DIR [extra cmake arguments...]
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/chronoly-ccache}"
# Let every clone of the repository share the cache: paths below the root
# count as relative, and the build folder does not enter the hash.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

configure_tree() {
    local dir="$1"; shift
    if [[ ! -f "$ROOT/$dir/build.ninja" ]]; then
        cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@"
    fi
}

build_tree() {
    configure_tree "$@"
    cmake --build "$ROOT/$1" --parallel "$(nproc)"
}
