#!/usr/bin/env bash
# Installs a build into a new prefix and checks what a game would build against there:
#
#     check_install_tree.sh <build folder> <prefix> <library>...
#
# The libraries are those that desktop/ wraps, as its CMake target names them. None of them, and no
# header of desktop/, may be installed or named by the CMake package; every installed header finds
# what it includes inside the prefix, or is the standard library, glm or nlohmann's JSON.
set -euo pipefail
build=$1 prefix=$2
shift 2
wrapped=("$@")

failures=0
fail() {
    echo "error: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
include=$prefix/include/ql
package=$prefix/lib/cmake/QL

[[ -f $prefix/lib/libql.so ]] || fail "libql.so is not installed."
for tool in ql-player ql-packer ql-sample-services; do
    [[ -x $prefix/bin/$tool ]] || fail "$tool is not installed."
done
[[ -f $package/QLConfig.cmake ]] || fail "the CMake package is not installed."
[[ -f $include/shell/global_accessor.h ]] || fail "the system's headers are not installed."

# Of desktop/, nothing at all.
while IFS= read -r -d '' found; do
    fail "installed from desktop/: ${found#"$prefix"/}"
done < <(find "$prefix" -path '*desktop*' -print0)

# The library folder holds libql.so and the CMake package, no library that the system wraps.
while IFS= read -r -d '' found; do
    fail "installed beside libql.so: ${found#"$prefix"/}"
done < <(find "$prefix/lib" -mindepth 1 -maxdepth 1 ! -name 'libql.so*' ! -name cmake -print0)

# Each include resolves inside the prefix, or is one of the libraries that the package names.
while IFS= read -r -d '' header; do
    while IFS= read -r line; do
        name=${line#*include }
        case $name in
            \"*\")
                [[ -f $include/${name:1:-1} ]] ||
                    fail "${header#"$include"/} includes $name, which is not installed"
                ;;
            \<glm/* | \<nlohmann/*) ;;
            \<*\>) [[ $name =~ ^\<[a-z_0-9]+\>$ ]] ||
                fail "${header#"$include"/} includes $name, which is no standard header" ;;
            *) fail "${header#"$include"/}: cannot read '$line'" ;;
        esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$header" |
        sed 's/#[[:space:]]*include[[:space:]]*/include /')
done < <(find "$include" -type f -print0)

# The package names none of the wrapped libraries, by target or by file.
for library in "${wrapped[@]}"; do
    library=${library#\$<LINK_ONLY:}
    library=${library%>}
    [[ -n $library ]] || continue
    # By its target, and by its package: Boost of Boost::headers, libzip of PkgConfig::libzip.
    names=("$library")
    if [[ $library == PkgConfig::* ]]; then
        names+=("${library#*::}")
    elif [[ $library == *::* ]]; then
        names+=("${library%%::*}")
    fi
    for name in "${names[@]}"; do
        if grep -rqiwF -- "$name" "$package"; then
            fail "the CMake package names $name, which desktop/ wraps"
        fi
    done
done
grep -rqiw desktop "$package" && fail "the CMake package names desktop/"

# Code modules name libql.so by this soname, so it stays the same within an application's version.
soname=$(readelf -d "$prefix/lib/libql.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[[ $soname == libql.so ]] || fail "libql.so's soname is ${soname:-missing}, not libql.so"

# The tools find libql.so in their own prefix, wherever that lies.
for tool in ql-player ql-packer; do
    loaded=$(ldd "$prefix/bin/$tool" | sed -n 's/^[[:space:]]*libql\.so => \([^ ]*\) .*/\1/p')
    [[ -n $loaded && $(readlink -f "$loaded") == $(readlink -f "$prefix/lib/libql.so") ]] ||
        fail "$tool loads ${loaded:-no libql.so}, not the libql.so of its prefix"
done

if ((failures > 0)); then
    echo "The install tree in $prefix has $failures faults." >&2
    exit 1
fi
echo "The install tree in $prefix is clean: $(find "$include" -name '*.h' | wc -l) headers."
