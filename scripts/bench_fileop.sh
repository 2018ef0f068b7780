#!/usr/bin/env bash
# Times the copy/move engine against cp/mv on the same data, both run to the
# same durability (the peer is followed by `sync --file-system` of the target;
# the engine syncs the target itself before it reports the job done).
# Prints one line per case: "<case>: engine X s, peer Y s, ratio R".
#
#   scripts/bench_fileop.sh            (BUILD_DIR=build, WORK_ROOT=/tmp)
#   DRIVER=/path/to/bench_fileop scripts/bench_fileop.sh
# The cross-device case mounts a tmpfs and needs root; it is skipped otherwise.
# The machine is shared and noisy: each side runs ROUNDS times (default 2),
# alternating, and the best time of each side is compared.
set -euo pipefail
cd "$(dirname "$0")/.."
DRIVER=${DRIVER:-${BUILD_DIR:-build}/bench/bench_fileop}
[ -x "$DRIVER" ] || { echo "no driver at $DRIVER (build the bench_fileop target)" >&2; exit 2; }
WORK=$(mktemp -d "${WORK_ROOT:-/tmp}/kovrin-bench.XXXXXX")
TMPFS=
cleanup() {
    if [ -n "$TMPFS" ]; then umount "$TMPFS" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

now() { date +%s.%N; }
line() { # case engine peer
    awk -v c="$1" -v e="$2" -v p="$3" 'BEGIN { printf "%s: engine %.2f s, peer %.2f s, ratio %.2f\n", c, e, p, e / p }'
}
fresh() { rm -rf "$1"; mkdir -p "$1"; sync; }
# Runs the engine; prints its wall time (process start to end, as for the peer).
engine() { # op target list
    local t0 t1
    t0=$(now)
    "$DRIVER" "$1" "$2" "$3" >/dev/null
    t1=$(now)
    echo "$t1 - $t0" | bc -l
}
peer() { # cp|mv target list
    local t0 t1
    t0=$(now)
    xargs -0 "$1" -t "$2" <"$3"
    sync --file-system "$2"
    t1=$(now)
    echo "$t1 - $t0" | bc -l
}
# 20 folders of 1,000 files of 4 KiB, names unique across folders.
make_small() { # dir
    python3 - "$1" <<'EOF'
import os, sys
root = sys.argv[1]
data = os.urandom(4096)
for d in range(20):
    folder = os.path.join(root, "d%02d" % d)
    os.makedirs(folder)
    for i in range(1000):
        with open(os.path.join(folder, "f%02d_%04d.dat" % (d, i)), "wb") as f:
            f.write(data[i % 64:] + data[:i % 64])
EOF
    sync
}
list_of() { find "$1" -type f -print0 | sort -z >"$2"; }

ROUNDS=${ROUNDS:-2}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
# case prepare-hook op peer-tool list-engine list-peer
compare() {
    local name=$1 prep=$2 op=$3 tool=$4 E= P= r
    for ((r = 0; r < ROUNDS; r++)); do
        $prep p; fresh "$WORK/t"; P=$(min "$P" "$(peer "$tool" "$WORK/t" "$WORK/p.list")")
        $prep e; fresh "$WORK/t"; E=$(min "$E" "$(engine "$op" "$WORK/t" "$WORK/e.list")")
    done
    rm -rf "$WORK/t"
    line "$name" "$E" "$P"
}

# 1. One 1 GiB file on one file system.
mkdir -p "$WORK/big"
dd if=/dev/urandom of="$WORK/big/file.bin" bs=1M count=1024 status=none
sync
prep_big() { printf '%s\0' "$WORK/big/file.bin" >"$WORK/$1.list"; }
compare "copy 1 GiB file" prep_big copy cp
rm -rf "$WORK/big"

# 2. 20,000 files of 4 KiB from 20 folders into one folder.
make_small "$WORK/small"
prep_small() { list_of "$WORK/small" "$WORK/$1.list"; }
compare "copy 20000 files" prep_small copy cp

# 3. The same files moved within one file system (a fresh set for every run).
prep_move() { rm -rf "$WORK/m"; cp -r "$WORK/small" "$WORK/m"; list_of "$WORK/m" "$WORK/$1.list"; sync; }
compare "move 20000 files, one file system" prep_move move mv
rm -rf "$WORK/m"

# 4. The same files moved from a tmpfs to the disk.
mkdir -p "$WORK/tmpfs"
if mount -t tmpfs -o size=400m tmpfs "$WORK/tmpfs" 2>/dev/null; then
    TMPFS="$WORK/tmpfs"
    prep_cross() { rm -rf "$TMPFS/m"; cp -r "$WORK/small" "$TMPFS/m"; list_of "$TMPFS/m" "$WORK/$1.list"; }
    compare "move 20000 files, tmpfs to disk" prep_cross move mv
else
    echo "move 20000 files, tmpfs to disk: skipped (cannot mount a tmpfs here)"
fi
