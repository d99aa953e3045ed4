#!/usr/bin/env bash
# Follows a guide as a reader would: runs its fenced `sh` blocks in order, in one shell, in a
# fresh copy of the project, and fails where a command fails.
#
#     tests/guides/run_guide.sh <project> <guide, relative to the project>
#
# A block whose first line begins with "# Interactive:" needs someone at the terminal, and is
# left out. The copy has no build/ and no .git, and its own home folder, so that the key store,
# the CDN folders and whatever else a guide keeps under the home are temporary too; ccache's
# folder stays the one it was. There is no display. What the guide's commands started is stopped
# at the end.
set -euo pipefail

project=$(readlink -f "$1")
guide=$2
[[ -f $project/$guide ]] || {
    echo "error: there is no guide $project/$guide" >&2
    exit 2
}

# Prints the blocks to run, each behind an echo of its first line, in order.
extract() {
    awk '
        /^```sh[[:space:]]*$/ && !inBlock { inBlock = 1; first = 1; keep = 1; next }
        /^```/ && inBlock { inBlock = 0; if (keep) print ""; next }
        inBlock {
            if (first && $0 ~ /^# Interactive:/) keep = 0
            if (first && keep) { print "echo \"+++ " NR ": \" " quote($0) }
            first = 0
            if (keep) print
        }
        function quote(s) { gsub(/\047/, "\047\\\047\047", s); return "\047" s "\047" }
    ' "$1"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/ql-guide.XXXXXX")
# nginx's worker, started by root, runs as another user, who has to reach the copy.
chmod 755 "$work"
mkdir "$work/project" "$work/home"
(cd "$project" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$work/project"
extract "$project/$guide" >"$work/guide.sh"
if ! grep -q . "$work/guide.sh"; then
    echo "error: $guide has no commands to run" >&2
    exit 1
fi

status=0
cores=$(nproc)
cache=$(ccache -k cache_dir 2>/dev/null || true)
(
    cd "$work/project"
    export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config \
        XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state
    # So that the key store is the default one, under the home; and without a display, as in CI,
    # so that a launch runs headless and needs nobody at a window.
    unset QL_KEY_STORE DISPLAY WAYLAND_DISPLAY
    # Paths within the copy are hashed relative to it, so that one run's objects serve the next.
    export CCACHE_BASEDIR=$work/project
    # The guides run four at once (the preset "guides"), so each builds with a quarter of the
    # cores: four builds of a whole core's count of compilers exhaust the memory of the machine.
    export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(((cores + 3) / 4))}
    [[ -z $cache ]] || export CCACHE_DIR=${CCACHE_DIR:-$cache}
    exec setsid bash -euo pipefail "$work/guide.sh" </dev/null
) &
runner=$!
# The guide's own session: nginx or services that it left running, also when the test is stopped.
trap 'kill -- "-$runner" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
wait "$runner" || status=$?

if ((status == 0)); then
    rm -rf "$work"
    echo "$guide: every command ran"
else
    echo "error: $guide failed with status $status; its copy is kept in $work" >&2
fi
exit "$status"
