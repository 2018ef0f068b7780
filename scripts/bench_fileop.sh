#!/usr/bin/env bash
# Times the copy/move engine against cp/mv doing the least work for the same
# result at the same durability. The engine runs each job as the window does:
# every listed file looked at and the target's room checked first, then the
# work. It reports a job done only when the copies and their names are on the
# disk, so:
#   copy                 cp, then `sync --file-system` of the target; for the
#                        small files also `cp -p`, which keeps times, mode and
#                        owner as the engine does (plain cp does less: a new
#                        time, the umask's mode)
#   move, one file system   mv alone (a rename is atomic and moves no data;
#                           the engine does not sync it either)
#   move, tmpfs -> disk  mv, then `sync --file-system` of the target
#   copy onto exFAT (FUSE)  cp, then `sync --file-system` of the target: the
#                           exFAT driver sits on a block device, which syncfs
#                           flushes (the engine syncs it the same way)
#   copy onto an SFTP share  an sshfs share whose server is 10 ms away (a relay
#                           of scripts/latency_relay.py). The engine has the
#                           server write each copy to its disk (OpenSSH's fsync
#                           extension) before it names it; `sync --file-system`
#                           does not reach the server, so a second peer writes
#                           each file as cp does and fsyncs it before closing
#                           it (one small program for all the files), which is
#                           the least work at the engine's durability
#   cold cases           the same, with the page, dentry and inode caches
#                        emptied before every run of either side
#   copy with verify     the engine reading every copy back from the disk;
#                        the peer cp, `sync --file-system`, the target's
#                        cached pages dropped, and `cmp` of all the sources
#                        against all the copies (each side's files one after
#                        another, in list order, through one cmp)
# Prints one line per case:
#   "<case>: engine X s, peer Y s, ratio R (min A, max B), target <= T"
# X and Y are the medians of each side's times, R the median of the per-round
# ratios engine/peer, A and B their extremes; "MISSED" follows a median
# ratio above its target.
#
#   scripts/bench_fileop.sh            (BUILD_DIR=build, WORK_ROOT=/tmp, ROUNDS=3)
#   DRIVER=/path/to/bench_fileop scripts/bench_fileop.sh
#   CASES="copy1g sparse" scripts/bench_fileop.sh   (a subset: copy1g
#       copy1gcold copy20k copy20kcold copy20kp copy100k move20k movetmpfs
#       sparse exfat verify1g verify20k share)
# The tmpfs, exFAT and share cases mount file systems and need root; they are
# skipped otherwise. SHARE_DELAY_MS sets the share's delay each way (5).
#
# The machine is shared and noisy, so the sides alternate within each round
# (engine, peer, engine, peer, ...). Every run writes into a fresh folder and
# nothing is deleted until the whole run is over: on ext4, creating thousands
# of files soon after deleting thousands slows every tool several times, and
# that would land on whichever side came second. Before every timed run the
# whole system is synced, so that neither side pays for the other's writes.
set -euo pipefail
cd "$(dirname "$0")/.."
DRIVER=${DRIVER:-${BUILD_DIR:-build}/bench/bench_fileop}
[ -x "$DRIVER" ] || { echo "no driver at $DRIVER (build the bench_fileop target)" >&2; exit 2; }
DRIVER=$(realpath "$DRIVER")
ROUNDS=${ROUNDS:-3}
((ROUNDS >= 3)) || { echo "ROUNDS must be 3 or more" >&2; exit 2; }
CASES=${CASES:-"copy1g copy1gcold copy20k copy20kcold copy20kp copy100k move20k movetmpfs sparse exfat verify1g verify20k share"}
WORK=$(mktemp -d "${WORK_ROOT:-/tmp}/kovrin-bench.XXXXXX")
MOUNTS=()
LOOP=
cleanup() {
    local m
    for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
    if [ -n "$LOOP" ]; then losetup -d "$LOOP" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

now() { date +%s.%N; }
want() { [[ " $CASES " == *" $1 "* ]]; }

# Before every timed run: the whole system synced, and for a cold case
# (COLD=1) every cache emptied.
settle() {
    sync
    if [ -n "${COLD:-}" ]; then echo 3 >/proc/sys/vm/drop_caches; fi
}

# Runs one side once; prints its wall time (process start to end, both sides alike).
time_engine() { # op target list
    local t0 t1
    settle
    t0=$(now)
    "$DRIVER" "$1" "$2" "$3" >/dev/null
    t1=$(now)
    echo "$t1 - $t0" | bc -l
}
time_peer() { # "cp"|"cp -p"|mv|fsync-each target list durability(fs|none|verify)
    local t0 t1
    settle
    t0=$(now)
    if [ "$1" = fsync-each ]; then
        python3 - "$2" "$3" <<'EOF'
import os, sys
target, listed = sys.argv[1], open(sys.argv[2], "rb").read().split(b"\0")
for src in filter(None, listed):
    with open(src, "rb") as i, open(os.path.join(target.encode(), os.path.basename(src)), "wb") as o:
        o.write(i.read())
        o.flush()
        os.fsync(o.fileno())
EOF
    else
        xargs -0 $1 -t "$2" <"$3"
    fi
    if [ "$4" != none ]; then sync --file-system "$2"; fi
    if [ "$4" = verify ]; then
        "$DRIVER" uncache "$2"
        cmp <(xargs -0 cat <"$3") <(cd "$2" && xargs -0 basename -z -a <"$3" | xargs -0 cat)
    fi
    t1=$(now)
    echo "$t1 - $t0" | bc -l
}

# case-name prepare-hook engine-op peer-tool durability target-parent target-ratio
# The prepare hook gets the side and round and writes $WORK/<side>.list; the
# sources may be fresh for every run (moves consume them).
MET=0 MISSED=0
compare() {
    local name=$1 prep=$2 op=$3 tool=$4 dur=$5 parent=$6 goal=${7:-} r t e p line
    local -a E=() P=() R=()
    for ((r = 0; r < ROUNDS; r++)); do
        $prep e "$r"
        t="$parent/$name.$r.e"; t=${t// /_}; mkdir -p "$t"
        e=$(time_engine "$op" "$t" "$WORK/e.list")
        [ -n "${BENCH_VERBOSE:-}" ] && echo "  round $r engine $e" >&2
        $prep p "$r"
        t="$parent/$name.$r.p"; t=${t// /_}; mkdir -p "$t"
        p=$(time_peer "$tool" "$t" "$WORK/p.list" "$dur")
        [ -n "${BENCH_VERBOSE:-}" ] && echo "  round $r peer $p" >&2
        E+=("$e"); P+=("$p"); R+=("$(echo "$e / $p" | bc -l)")
    done
    line=$(awk -v c="$name" -v e="${E[*]}" -v p="${P[*]}" -v r="${R[*]}" -v g="$goal" '
        function median(s,   a, n, i, j, t) {
            n = split(s, a, " ")
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        function extreme(s, want,   a, n, i, m) {
            n = split(s, a, " "); m = a[1]
            for (i = 2; i <= n; i++) if ((want < 0 && a[i] < m) || (want > 0 && a[i] > m)) m = a[i]
            return m
        }
        BEGIN { printf "%s: engine %.2f s, peer %.2f s, ratio %.2f (min %.2f, max %.2f)",
                       c, median(e), median(p), median(r), extreme(r, -1), extreme(r, 1)
                if (g != "") printf ", target <= %s%s", g, (median(r) > g + 0 ? " MISSED" : "")
                printf "\n" }')
    echo "$line"
    if [[ "$line" == *MISSED ]]; then MISSED=$((MISSED + 1)); elif [[ "$line" == *target* ]]; then MET=$((MET + 1)); fi
}

# Folders of 1,000 files each (or as many as asked), names unique across folders.
make_small() { # dir [folders] [bytes per file] [files per folder]
    python3 - "$1" "${2:-20}" "${3:-4096}" "${4:-1000}" <<'EOF'
import os, sys
root, folders, size, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = os.urandom(size)
for d in range(folders):
    folder = os.path.join(root, "d%03d" % d)
    os.makedirs(folder)
    for i in range(files):
        with open(os.path.join(folder, "f%03d_%04d.dat" % (d, i)), "wb") as f:
            f.write(data[i % 64:] + data[:i % 64])
EOF
}
list_of() { find "$1" -type f -print0 | sort -z >"$2"; }

if want copy1g || want copy1gcold || want verify1g; then
    mkdir -p "$WORK/big"
    dd if=/dev/urandom of="$WORK/big/file.bin" bs=1M count=1024 status=none
    prep_big() { printf '%s\0' "$WORK/big/file.bin" >"$WORK/$1.list"; }
fi
if want copy1g; then
    compare "copy 1 GiB file" prep_big copy cp fs "$WORK" 1.0
fi
if want copy1gcold; then
    COLD=1 compare "copy 1 GiB file, cold" prep_big copy cp fs "$WORK" 1.0
fi
if want verify1g; then
    compare "copy 1 GiB file with verify" prep_big copy-verify cp verify "$WORK" 1.0
fi

if want copy20k || want copy20kcold || want copy20kp || want move20k || want movetmpfs || want exfat || want verify20k; then
    make_small "$WORK/small"
    prep_small() { list_of "$WORK/small" "$WORK/$1.list"; }
fi

if want copy20k; then
    compare "copy 20000 files" prep_small copy cp fs "$WORK" 0.8
fi

if want copy20kcold; then
    COLD=1 compare "copy 20000 files, cold" prep_small copy cp fs "$WORK" 0.6
fi

if want verify20k; then
    compare "copy 20000 files with verify" prep_small copy-verify cp verify "$WORK" 1.0
fi

if want copy100k; then
    make_small "$WORK/tiny" 100 1024
    prep_tiny() { list_of "$WORK/tiny" "$WORK/$1.list"; }
    compare "copy 100000 files of 1 KiB" prep_tiny copy cp fs "$WORK" 0.85
fi

if want copy20kp; then
    compare "copy 20000 files, peer cp -p" prep_small copy "cp -p" fs "$WORK"
fi

if want move20k; then
    prep_move() { cp -r "$WORK/small" "$WORK/m.$2.$1"; list_of "$WORK/m.$2.$1" "$WORK/$1.list"; }
    compare "move 20000 files, one file system" prep_move move mv none "$WORK" 1.0
fi

if want movetmpfs; then
    mkdir -p "$WORK/tmpfs"
    if mount -t tmpfs -o size=400m tmpfs "$WORK/tmpfs" 2>/dev/null; then
        MOUNTS+=("$WORK/tmpfs")
        # The sources are consumed by the move; the tmpfs holds one set at a time.
        prep_cross() { rm -rf "$WORK/tmpfs/m"; cp -r "$WORK/small" "$WORK/tmpfs/m"; list_of "$WORK/tmpfs/m" "$WORK/$1.list"; }
        compare "move 20000 files, tmpfs to disk" prep_cross move mv fs "$WORK" 1.0
    else
        echo "move 20000 files, tmpfs to disk: skipped (cannot mount a tmpfs here)"
    fi
fi

if want sparse; then
    # 4 GiB, of which 64 MiB are data: 16 pieces of 4 MiB spread over it.
    mkdir -p "$WORK/sparse"
    truncate -s 4G "$WORK/sparse/disk.img"
    for ((i = 0; i < 16; i++)); do
        dd if=/dev/urandom of="$WORK/sparse/disk.img" bs=4M count=1 seek=$((i * 64)) conv=notrunc status=none
    done
    prep_sparse() { printf '%s\0' "$WORK/sparse/disk.img" >"$WORK/$1.list"; }
    compare "copy 4 GiB sparse file (64 MiB data)" prep_sparse copy cp fs "$WORK" 1.1
fi

if want exfat; then
    if command -v mount.exfat-fuse >/dev/null && command -v mkfs.exfat >/dev/null \
        && truncate -s 1G "$WORK/exfat.img" && mkfs.exfat "$WORK/exfat.img" >/dev/null 2>&1 \
        && LOOP=$(losetup -f --show "$WORK/exfat.img" 2>/dev/null) \
        && mkdir -p "$WORK/exfat" && mount.exfat-fuse "$LOOP" "$WORK/exfat" >/dev/null 2>&1; then
        MOUNTS+=("$WORK/exfat")
        find "$WORK/small/d000" "$WORK/small/d001" -type f -print0 | sort -z >"$WORK/exfat.list"
        prep_exfat() { cp "$WORK/exfat.list" "$WORK/$1.list"; }
        compare "copy 2000 files onto exFAT (FUSE)" prep_exfat copy cp fs "$WORK/exfat" 1.2
    else
        echo "copy 2000 files onto exFAT (FUSE): skipped (needs root, exfat-fuse and exfatprogs)"
    fi
fi
if want share; then
    mkdir -p "$WORK/share-root" "$WORK/share"
    export KOVRIN_SFTP_SERVER="python3 $PWD/scripts/latency_relay.py ${SHARE_DELAY_MS:-5} /usr/lib/openssh/sftp-server"
    if command -v sshfs >/dev/null && [ -x /usr/lib/openssh/sftp-server ] \
        && sshfs -o "ssh_command=sh -c \$KOVRIN_SFTP_SERVER" "share:$WORK/share-root" "$WORK/share" 2>/dev/null; then
        MOUNTS+=("$WORK/share")
        make_small "$WORK/sharesrc" 5 16384 100
        prep_share() { list_of "$WORK/sharesrc" "$WORK/$1.list"; }
        compare "copy 500 files onto an SFTP share 10 ms away" prep_share copy cp fs "$WORK/share"
        compare "copy 500 files onto an SFTP share 10 ms away, peer fsyncs each file" prep_share copy fsync-each none "$WORK/share"
    else
        echo "copy onto an SFTP share: skipped (needs root, sshfs and openssh-sftp-server)"
    fi
fi
echo "targets met: $MET, missed: $MISSED"
