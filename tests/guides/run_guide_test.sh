#!/usr/bin/env bash
# Checks the guides' runner on small guides of its own: that it runs the blocks in order in one
# shell, in a copy with a home of its own, leaves out the interactive ones, and fails where a
# command fails.
set -euo pipefail

runner=$(dirname "$(readlink -f "$0")")/run_guide.sh
project=$(mktemp -d "${TMPDIR:-/tmp}/ql-guide-test.XXXXXX")
trap 'rm -rf "$project"' EXIT
mkdir -p "$project/docs" "$project/build"
echo kept >"$project/build/kept"

cat >"$project/docs/good.md" <<'GUIDE'
A guide.

```sh
greeting=hello
echo "$greeting" >"$HOME/said"
```

```sh
# Interactive: would stop here.
exit 1
```

```cmake
exit 1
```

```sh
test "$(cat "$HOME/said")" = hello
test "$greeting" = hello
test "$HOME" != "$ORIGINAL_HOME"
test ! -e build/kept
test -f docs/good.md
```
GUIDE

cat >"$project/docs/bad.md" <<'GUIDE'
```sh
true
```

```sh
false
echo "not reached"
```
GUIDE

export ORIGINAL_HOME=$HOME
"$runner" "$project" docs/good.md
if output=$("$runner" "$project" docs/bad.md 2>&1); then
    echo "error: a guide whose command fails passed" >&2
    exit 1
fi
if [[ $output == *"not reached"* || $output != *"failed with status 1"* ]]; then
    echo "error: the failing guide did not stop at its failure:" >&2
    echo "$output" >&2
    exit 1
fi
# The runner kept the failed copy for a look; it is this test's to remove.
rm -rf "${output##*its copy is kept in }"
echo "The guides' runner runs what it should."
