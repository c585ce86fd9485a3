#!/usr/bin/env bash
# The source folders stand in layers, each including only what is below it:
#   platform/  (the SDK extension layer and the Android stand-ins) includes
#              only platform/ and the public types (include/dlna_types.h);
#   core/      includes no role (server/, renderer/, controller/, rui/) and
#              not contentdb/; core/role_hooks.h declares what the life
#              cycle and the peer lists call of each role, and each role
#              defines it;
#   contentdb/ includes no role: the server hands the database its change
#              sink (contentdb/change_sink.h).
# Outside platform/upnpext/, no code calls the SDK's UpnpSearchAsync: every
# search goes through sdk::UpnpSearchAsync, which orders it against the
# SDK's finish (the finish closes the socket a search sends on).
# Usage: check_layers.sh SOURCE_ROOT, or check_layers.sh --self-test (the
# check finds one planted include of each kind and the planted searches).
set -euo pipefail

# The folder (or include/ file) a file's include names, or "" for a system
# header. Quoted names are looked up beside the file first, like the
# compiler does; then at the root and in include/ (the include paths).
resolve() {
    local file=$1 quote=$2 name=$3 dir path
    dir=${file%/*}
    if [ "$quote" = '"' ] && [ -e "$dir/$name" ]; then
        path="$dir/$name"
    elif [ -e "$name" ]; then
        path=$name
    elif [ -e "include/$name" ]; then
        path="include/$name"
    else
        return 0
    fi
    case $path in *..*) path=$(realpath -m --relative-to=. "$path") ;; esac
    echo "${path#./}"
}

# Prints "file: includes path" for each include of a file under layer that
# reaches a path for which the allowed function fails.
check_layer() {
    local layer=$1 allowed=$2 file line quote name path
    [ -d "$layer" ] || return 0
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            quote=${line:0:1}
            name=${line:1}
            path=$(resolve "$file" "$quote" "$name")
            [ -n "$path" ] || continue
            "$allowed" "$path" || echo "$file: includes $path"
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"]\)\([^">]*\)[">].*/\1\2/p' "$file")
    done < <(find "$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print0)
}

no_role() {
    case $1 in server/* | renderer/* | controller/* | rui/*) return 1 ;; esac
}
core_allows() {
    case $1 in contentdb/*) return 1 ;; esac
    no_role "$1"
}
platform_allows() {
    case $1 in platform/* | include/dlna_types.h) return 0 ;; esac
    return 1
}

# Prints "file:line: calls ::UpnpSearchAsync" for each line of code outside
# platform/upnpext/ that names UpnpSearchAsync other than as
# sdk::UpnpSearchAsync (comment lines aside); build folders are not read.
check_searches() {
    find . \( -path ./platform/upnpext -o -path './build*' -o -path './.*' \) -prune -o -type f \
        \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) -print0 |
        xargs -0 -r grep -nHP '^(?!\s*(//|/?\*)).*(?<!sdk::)\bUpnpSearchAsync\b' |
        sed -E 's|^\./([^:]+:[0-9]+):.*|\1: calls ::UpnpSearchAsync|' || true
}

check_tree() {
    (
        cd "$1"
        check_layer platform platform_allows
        check_layer core core_allows
        check_layer contentdb no_role
    )
}

search_tree() { (cd "$1" && check_searches); }

if [ "${1:-}" = "--self-test" ]; then
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    mkdir -p "$tree"/{platform/upnpext,core,contentdb,server,controller,include}
    touch "$tree"/server/dms_handle.h "$tree"/controller/dmc_handle.h "$tree"/core/log.h \
        "$tree"/contentdb/db.h "$tree"/include/dlna_types.h "$tree"/include/dlna_api.h
    printf '#include "platform/upnpext/upnpext.h"\n#include "dlna_types.h"\n#include <upnp.h>\n' \
        > "$tree"/platform/upnpext/upnpext.h
    printf '#include "core/log.h"\n' > "$tree"/platform/upnpext/a.cpp
    printf '#include "../../core/log.h"\n' > "$tree"/platform/upnpext/b.cpp
    printf '#include "dlna_api.h"\n' > "$tree"/platform/upnpext/c.cpp
    printf '#include "controller/dmc_handle.h"\n#include "core/log.h"\n' > "$tree"/core/d.cpp
    printf '  #  include <contentdb/db.h>\n' > "$tree"/core/e.h
    printf '#include "server/dms_handle.h"\n#include "core/log.h"\n#include "contentdb/db.h"\n' \
        > "$tree"/contentdb/f.cpp
    mkdir -p "$tree"/{rui,tests/unit,build-tsan}
    printf 'int r = ::UpnpSearchAsync(c, 10, "ssdp:all", nullptr);\n' > "$tree"/controller/g.cpp
    printf '// ::UpnpSearchAsync is the SDK'"'"'s\n    sdk::UpnpSearchAsync(c, 10, t, id);\n  UpnpSearchAsync (c, 10, t, id);\n' \
        > "$tree"/rui/h.cpp
    printf 'auto *send = &UpnpSearchAsync;\n' > "$tree"/tests/unit/i.h
    printf 'return ::UpnpSearchAsync(client, mx, target, cookie);\n' > "$tree"/platform/upnpext/s.cpp
    printf 'return ::UpnpSearchAsync(client, mx, target, cookie);\n' > "$tree"/build-tsan/j.cpp
    found=$( (check_tree "$tree"; search_tree "$tree") | sort)
    expected=$(sort <<'EOF'
platform/upnpext/a.cpp: includes core/log.h
platform/upnpext/b.cpp: includes core/log.h
platform/upnpext/c.cpp: includes include/dlna_api.h
core/d.cpp: includes controller/dmc_handle.h
core/e.h: includes contentdb/db.h
contentdb/f.cpp: includes server/dms_handle.h
controller/g.cpp:1: calls ::UpnpSearchAsync
rui/h.cpp:3: calls ::UpnpSearchAsync
tests/unit/i.h:1: calls ::UpnpSearchAsync
EOF
)
    if [ "$found" != "$expected" ]; then
        echo "the check found:"; echo "$found"
        echo "instead of:"; echo "$expected"
        exit 1
    fi
    echo "the check finds each planted include and direct search"
    exit 0
fi

root=${1:?usage: check_layers.sh SOURCE_ROOT | --self-test}
found=$(check_tree "$root")
searches=$(search_tree "$root")
if [ -n "$found" ]; then
    echo "includes that reach above their layer:"
    echo "$found"
fi
if [ -n "$searches" ]; then
    echo "calls of the SDK's UpnpSearchAsync: call sdk::UpnpSearchAsync (platform/upnpext/upnpext.h)," \
        "which orders the search against the SDK's finish:"
    echo "$searches"
fi
[ -z "$found$searches" ] || exit 1
echo "platform/, core/ and contentdb/ include nothing above them; every search goes through sdk::UpnpSearchAsync"
