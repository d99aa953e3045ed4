#!/usr/bin/env bash
# The example as a studio would go through it, from a clean install of QL:
#
#     examples/hello/run.sh <QL's build folder> <work folder>
#
# installs QL from the build folder into <work folder>/prefix, builds the game against it alone,
# packs its package and publishes its first release with the installed packer, and launches it with
# the installed player against the installed stand-in services (ql-sample-services). Then it
# publishes build 2 of the code with a new text, and the same device patches to it. Last, the
# packer refuses an identifier that devices cannot serve and a release signed with a key that the
# devices do not trust, and writes nothing for either. The work folder is emptied first. Any step
# that fails stops the run with a message.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
[[ $# -eq 2 ]] || {
    echo "usage: $0 <QL's build folder> <work folder>" >&2
    exit 2
}
build=$(readlink -f "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
work=$(readlink -f "$work")
prefix=$work/prefix
log=$work/log
mkdir -p "$log"

# fail <message> [<log>]: says what failed, with the end of the step's log, and stops.
fail() {
    echo "error: hello: $1" >&2
    if [[ -f ${2-} ]]; then
        echo "The end of $2:" >&2
        tail -n 40 "$2" >&2
    fi
    exit 1
}

step() { echo "hello: $*"; }

step "installing QL into $prefix"
cmake --install "$build" --prefix "$prefix" >"$log/install.log" 2>&1 ||
    fail "cmake --install failed" "$log/install.log"

# Build <n> of the game's code, configured against the prefix and nothing else.
build_game() {
    local game=$work/build-$1
    cmake -S "$here" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
        -DHELLO_BUILD="$1" >"$log/configure-$1.log" 2>&1 ||
        fail "configuring build $1 failed" "$log/configure-$1.log"
    cmake --build "$game" >"$log/build-$1.log" 2>&1 || fail "build $1 failed" "$log/build-$1.log"
    [[ -f $game/Hello.so ]] || fail "build $1 made no Hello.so"
}

# ql-packer <command> with build <n> of the code, and the options that follow.
pack() {
    local command=$1 number=$2
    shift 2
    "$prefix/bin/ql-packer" "$command" --manifest "$here/resources.json" --keys "$work/keys" \
        --content "HotfixDlls/Hello.bytes=$work/build-$number/Hello.so" "$@" \
        >>"$log/packer.log" 2>&1 ||
        fail "ql-packer $command of build $number failed" "$log/packer.log"
}

# Launches the device, which keeps its data in $work/device, and checks that its log says each
# of the given lines.
launch() {
    local name=$1 line
    shift
    "$prefix/bin/ql-player" --package "$work/package" --data "$work/device" \
        --account-url "$account" --headless --until done --timeout 120 >"$log/$name.log" 2>&1 ||
        fail "the $name launch failed" "$log/$name.log"
    for line in "$@"; do
        grep -qF -- "$line" "$log/$name.log" ||
            fail "the $name launch never said \"$line\"" "$log/$name.log"
    done
}

step "building the game against the installed package"
build_game 1

step "packing the package, and publishing build 1"
pack package 1 --content "$here/content" --output "$work/package"
pack publish 1 --content "$here/content" --cdn "$work/cdn"

# Served until this script ends, however it ends.
coproc SERVICES { exec "$prefix/bin/ql-sample-services" "$work/cdn" 2>"$log/services.log"; }
services=$SERVICES_PID
trap 'kill -TERM $services 2>/dev/null || true; wait $services 2>/dev/null || true' EXIT
read -r -t 30 line <&"${SERVICES[0]}" ||
    fail "the sample's services did not start" "$log/services.log"
account=${line#account=}
account=${account%% *}

step "launching the package"
launch first "Hello's code, build 1, has taken over the launch." "Hello from the package." \
    "Hello's second stage Hello.GameMode_Main has begun." "Hello is done."

step "publishing build 2 with a new text"
build_game 2
pack publish 2 --content "$here/content" --content "$here/update" --cdn "$work/cdn"

step "launching the same device again"
launch second "Hello's code, build 2, has taken over the launch." "Hello from the update." \
    "Hello's second stage Hello.GameMode_Main has begun." "Hello is done."

# What the CDN folder, the key stores and the packages hold, file by file.
held() {
    local folder
    for folder in cdn keys other-keys mothlight other-package; do
        [[ ! -e $work/$folder ]] || find "$work/$folder" -type f -print0
    done | sort -z | xargs -0 -r sha256sum
}

# refused <what> <message> <ql-packer arguments>...: the packer refuses with the message, and
# writes nothing.
refused() {
    local what=$1 message=$2 before
    shift 2
    before=$(held)
    if "$prefix/bin/ql-packer" "$@" >"$log/refused.log" 2>&1; then
        fail "ql-packer took $what" "$log/refused.log"
    fi
    grep -qF -- "$message" "$log/refused.log" ||
        fail "ql-packer refused $what without saying \"$message\"" "$log/refused.log"
    [[ $(held) == "$before" ]] || fail "ql-packer wrote files for $what, which it refused"
}

step "refusing an identifier that devices cannot serve"
mkdir -p "$work/mothlight"
cp "$here/Launch.scene" "$here/publish_settings.json" "$work/mothlight/"
sed 's/"com\.qv\.mirefen\.google"/"com.lanternworks.mothlight"/' "$here/resources.json" \
    >"$work/mothlight/resources.json"
mothlight=(--manifest "$work/mothlight/resources.json" --keys "$work/keys" --content "$here/content"
    --content "HotfixDlls/Hello.bytes=$work/build-2/Hello.so")
unknown="'com.lanternworks.mothlight' is none of the bundle ids"
refused "an unknown identifier" "$unknown" package "${mothlight[@]}" --output "$work/mothlight/out"
refused "an unknown identifier" "$unknown" publish "${mothlight[@]}" --cdn "$work/cdn"

step "refusing a release signed with a key that the devices do not trust"
other=(--manifest "$here/resources.json" --keys "$work/other-keys" --content "$here/content"
    --content "$here/update" --content "HotfixDlls/Hello.bytes=$work/build-2/Hello.so")
# A package that trusts the other key; packing it makes the key, so that the refused run has
# nothing of its own to write.
"$prefix/bin/ql-packer" package "${other[@]}" --output "$work/other-package" \
    >>"$log/packer.log" 2>&1 ||
    fail "ql-packer package with another key store failed" "$log/packer.log"
refused "a release signed with another key" "--new-key" publish "${other[@]}" --cdn "$work/cdn"
"$prefix/bin/ql-packer" publish "${other[@]}" --cdn "$work/cdn" --new-key \
    >>"$log/packer.log" 2>&1 || fail "ql-packer publish --new-key failed" "$log/packer.log"
echo "hello: the game ran from the installed package, and patched to its update; the packer"
echo "hello: refused what devices could not run, and published a new key when told to."
