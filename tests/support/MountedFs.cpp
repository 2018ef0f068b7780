#include "support/MountedFs.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <glob.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using namespace std::chrono_literals;

const char kPrefix[] = "kovrin-mountedfs-";
const char kSftpServer[] = "/usr/lib/openssh/sftp-server"; // Debian's openssh-sftp-server
const char kPyFtpdLib[] = "/usr/lib/python3/dist-packages/pyftpdlib"; // Debian's python3-pyftpdlib
// KDE's FUSE bridge to its shares and KIO's SMB worker (Debian's kio-fuse
// and kio-extras), under the system's architecture folder.
const char kKioFuseGlob[] = "/usr/lib/*/libexec/kio-fuse";
const char kKioSmbGlob[] = "/usr/lib/*/qt5/plugins/kf5/kio/smb.so";

QByteArray errnoText(int err)
{
    return QByteArray(std::strerror(err));
}

void setWhy(QString *whyNot, const QByteArray &text)
{
    if (whyNot)
        *whyNot = QString::fromLocal8Bit(text.trimmed());
}

// Mount helpers live in sbin, which a test runner's PATH may lack.
QByteArray findTool(const char *name)
{
    QByteArrayList dirs = qgetenv("PATH").split(':');
    dirs << "/usr/local/sbin" << "/usr/sbin" << "/sbin" << "/usr/bin" << "/bin" << "/usr/libexec";
    for (const QByteArray &dir : dirs) {
        if (dir.isEmpty())
            continue;
        const QByteArray candidate = dir + '/' + name;
        if (::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// The first path the pattern matches, or nothing.
QByteArray firstMatch(const char *pattern)
{
    glob_t g {};
    QByteArray out;
    if (::glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        out = g.gl_pathv[0];
    ::globfree(&g);
    return out;
}

// The environment for tools: C messages, so a reason shown by a skipped test
// reads the same everywhere.
const std::vector<char *> &toolEnvironment()
{
    static std::vector<QByteArray> storage;
    static std::vector<char *> env;
    static std::once_flag once;
    std::call_once(once, [] {
        for (char **e = environ; e && *e; ++e) {
            if (std::strncmp(*e, "LC_ALL=", 7) != 0 && std::strncmp(*e, "LANGUAGE=", 9) != 0)
                storage.emplace_back(*e);
        }
        storage.emplace_back("LC_ALL=C");
        for (QByteArray &s : storage)
            env.push_back(s.data());
        env.push_back(nullptr);
    });
    return env;
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup(int stdinFd, int outFd, bool newSession)
    {
        posix_spawn_file_actions_init(&actions);
        if (stdinFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (outFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outFd, 1);
            posix_spawn_file_actions_adddup2(&actions, outFd, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        // A FUSE driver outlives the call and would otherwise keep the test's
        // open files (and with them other mounts) busy.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (newSession)
            flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attr, flags);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

struct RunResult {
    int status = -1; // exit status, -1 when it could not run or was killed
    QByteArray output;
};

bool waitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    // Also works for a FUSE driver, which is not our child. (Bookworm's
    // <sys/pidfd.h> lacks C linkage for C++, hence the raw call.)
    const int pfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pfd < 0)
        return errno == ESRCH;
    pollfd p{pfd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, int(timeout.count()));
    } while (r < 0 && errno == EINTR);
    ::close(pfd);
    return r > 0;
}

// Runs a tool with its output (stdout and stderr together) captured. The
// output goes to a memory file rather than a pipe: a FUSE helper forks a
// driver that may keep the inherited descriptor, and a pipe would then never
// reach end-of-file.
RunResult run(const QByteArrayList &argv, std::chrono::milliseconds timeout = 120s)
{
    RunResult result;
    const QByteArray tool = findTool(argv.front().constData());
    if (tool.isEmpty()) {
        result.output = argv.front() + ": not installed";
        return result;
    }
    const int out = memfd_create("kovrin-mountedfs-output", MFD_CLOEXEC);
    if (out < 0) {
        result.output = "memfd_create: " + errnoText(errno);
        return result;
    }
    std::vector<QByteArray> args(argv.begin(), argv.end());
    std::vector<char *> cargv;
    cargv.push_back(const_cast<char *>(tool.constData()));
    for (size_t i = 1; i < args.size(); ++i)
        cargv.push_back(args[i].data());
    cargv.push_back(nullptr);

    SpawnSetup setup(-1, out, false);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, tool.constData(), &setup.actions, &setup.attr, cargv.data(),
                                toolEnvironment().data());
    if (err != 0) {
        ::close(out);
        result.output = tool + ": " + errnoText(err);
        return result;
    }
    bool killed = false;
    if (!waitForExit(pid, timeout)) {
        ::kill(pid, SIGKILL);
        killed = true;
    }
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    char buf[4096];
    ssize_t r;
    off_t at = 0;
    while ((r = ::pread(out, buf, sizeof buf, at)) > 0) {
        result.output.append(buf, r);
        at += r;
    }
    ::close(out);
    if (killed)
        result.output += "\n" + argv.join(' ') + ": timed out";
    else if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    return result;
}

QByteArray describeFailure(const QByteArrayList &argv, const RunResult &r)
{
    return argv.join(' ') + " -> " + QByteArray::number(r.status) + ": " + r.output.trimmed();
}

struct MountEntry {
    QByteArray mountPoint;
    QByteArray fsType;
    QByteArray source;
};

QByteArray unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

std::vector<MountEntry> readMounts()
{
    std::vector<MountEntry> mounts;
    for (const QByteArray &line : ReadWholeFile("/proc/self/mountinfo").split('\n')) {
        const QByteArrayList f = line.split(' ');
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 5 || dash < 0 || dash + 2 >= f.size())
            continue;
        mounts.push_back({unescapeMountField(f[4]), f[dash + 1], unescapeMountField(f[dash + 2])});
    }
    return mounts;
}

const MountEntry *findMount(const std::vector<MountEntry> &mounts, const QByteArray &mountPoint)
{
    // The last entry wins: it is the one on top.
    const MountEntry *found = nullptr;
    for (const MountEntry &m : mounts)
        if (m.mountPoint == mountPoint)
            found = &m;
    return found;
}

QByteArray processStartTime(pid_t pid)
{
    const QByteArray stat = ReadWholeFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    // Fields after the command name start at field 3; the start time is field 22.
    const QByteArrayList rest = stat.mid(close + 2).split(' ');
    return rest.size() > 19 ? rest[19] : QByteArray();
}


char processState(pid_t pid)
{
    const QByteArray stat = ReadWholeFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// "kovrin-mountedfs-<pid>-<start>-XXXXXX": is the process that made it gone?
bool ownerIsGone(const QByteArray &folderName)
{
    if (!folderName.startsWith(kPrefix))
        return false;
    const QByteArrayList parts = folderName.mid(int(sizeof kPrefix) - 1).split('-');
    if (parts.size() < 3)
        return false;
    bool ok = false;
    const pid_t pid = pid_t(parts[0].toLong(&ok));
    if (!ok || pid <= 0)
        return false;
    if (pid == ::getpid())
        return false;
    const QByteArray start = processStartTime(pid);
    // A killed test stays a zombie until its runner reaps it.
    const char state = processState(pid);
    return start.isEmpty() || start != parts[1] || state == 'Z' || state == 'X';
}

// Removes a folder tree without ever stepping into another file system, so a
// mount that could not be dropped keeps its files.
int removeEntry(const char *path, const struct stat *, int, FTW *)
{
    ::remove(path);
    return 0;
}

void removeTree(const QByteArray &path)
{
    if (!path.isEmpty())
        ::nftw(path.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

void detachLoopsOf(const QByteArray &image)
{
    const RunResult r = run({"losetup", "-n", "-O", "NAME", "-j", image}, 30s);
    if (r.status != 0)
        return;
    for (const QByteArray &dev : r.output.split('\n'))
        if (dev.trimmed().startsWith("/dev/loop"))
            run({"losetup", "-d", dev.trimmed()}, 30s);
}

bool loopStillBacked(const QByteArray &device)
{
    const QByteArray name = device.mid(device.lastIndexOf('/') + 1);
    return ::access(("/sys/block/" + name + "/loop/backing_file").constData(), F_OK) == 0;
}

// The write side of a block device, from its statistics: completed write
// and discard requests and requests still in flight.
struct DeviceActivity {
    QByteArrayList fields;
    bool idle() const { return fields.size() > 8 && fields[8] == "0"; }
    bool sameWrites(const DeviceActivity &o) const
    {
        if (fields.size() < 12 || o.fields.size() < 12)
            return false;
        return fields[4] == o.fields[4] && fields[6] == o.fields[6]
            && fields[11] == o.fields[11];
    }
};

DeviceActivity deviceActivity(const QByteArray &device)
{
    const QByteArray name = device.mid(device.lastIndexOf('/') + 1);
    DeviceActivity a;
    a.fields = ReadWholeFile("/sys/block/" + name + "/stat").simplified().split(' ');
    return a;
}

bool copySparse(const QByteArray &from, const QByteArray &to, QByteArray *why)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *why = "open " + from + ": " + errnoText(errno);
        return false;
    }
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        *why = "create " + to + ": " + errnoText(errno);
        ::close(in);
        return false;
    }
    struct stat st {};
    ::fstat(in, &st);
    std::vector<char> buf(1 << 20);
    bool ok = true;
    off_t pos = 0;
    while (ok && pos < st.st_size) {
        const off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0)
            break; // ENXIO: only a hole is left
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            hole = st.st_size;
        for (off_t at = data; ok && at < hole;) {
            const ssize_t r = ::pread(in, buf.data(), size_t(std::min<off_t>(off_t(buf.size()), hole - at)), at);
            if (r <= 0) {
                ok = r == 0;
                if (!ok)
                    *why = "read " + from + ": " + errnoText(errno);
                break;
            }
            for (ssize_t done = 0; ok && done < r;) {
                const ssize_t w = ::pwrite(out, buf.data() + done, size_t(r - done), at + done);
                if (w <= 0) {
                    ok = false;
                    *why = "write " + to + ": " + errnoText(errno);
                } else {
                    done += w;
                }
            }
            at += r;
        }
        pos = hole;
    }
    if (ok && ::ftruncate(out, st.st_size) != 0) {
        ok = false;
        *why = "truncate " + to + ": " + errnoText(errno);
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        *why = "close " + to + ": " + errnoText(errno);
    }
    return ok;
}

// The driver of a FUSE mount is the process of that name that has the mount
// point among its arguments (we always pass absolute paths; the watchdog has
// it too, under another name).
pid_t findFuseDaemon(const char *driver, const QByteArray &mountPoint)
{
    QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool ok = false;
        const pid_t pid = pid_t(e.toLong(&ok));
        if (!ok || pid == ::getpid())
            continue;
        const QByteArrayList args = ReadWholeFile("/proc/" + e.toLatin1() + "/cmdline").split('\0');
        if (args.size() > 1 && args.front().endsWith(driver) && args.contains(mountPoint))
            return pid;
    }
    return 0;
}

struct KindInfo {
    tMountedFs::Kind kind;
    const char *name;
    quint64 minSize;
    const char *mkfs;   // also the tool isAvailable() looks for
    const char *driver; // the mount helper or FUSE driver
};

constexpr quint64 MiB = 1024 * 1024;

const KindInfo kKinds[] = {
    {tMountedFs::Kind::Ext4, "ext4", 16 * MiB, "mkfs.ext4", "mount"},
    {tMountedFs::Kind::Xfs, "xfs", 300 * MiB, "mkfs.xfs", "mount"},
    {tMountedFs::Kind::Tmpfs, "tmpfs", 1 * MiB, nullptr, "mount"},
    {tMountedFs::Kind::ExfatFuse, "exfat-fuse", 16 * MiB, "mkfs.exfat", "mount.exfat-fuse"},
    {tMountedFs::Kind::FatFuse, "fat32-fuse", 40 * MiB, "mkfs.vfat", "fusefat"},
    {tMountedFs::Kind::NtfsFuse, "ntfs-3g", 16 * MiB, "mkntfs", "ntfs-3g"},
    {tMountedFs::Kind::Btrfs, "btrfs", 128 * MiB, "mkfs.btrfs", "mount"},
    {tMountedFs::Kind::Sshfs, "sshfs", 1 * MiB, nullptr, "sshfs"},
    {tMountedFs::Kind::SshfsPlain, "sshfs-plain-sftp", 1 * MiB, nullptr, "sshfs"},
    {tMountedFs::Kind::Rclone, "rclone", 1 * MiB, nullptr, "rclone"},
    {tMountedFs::Kind::GvfsSmb, "gvfs-smb", 1 * MiB, nullptr, "gvfsd-fuse"},
    {tMountedFs::Kind::GvfsSftp, "gvfs-sftp", 1 * MiB, nullptr, "gvfsd-fuse"},
    {tMountedFs::Kind::GvfsDav, "gvfs-dav", 1 * MiB, nullptr, "gvfsd-fuse"},
    {tMountedFs::Kind::GvfsFtp, "gvfs-ftp", 1 * MiB, nullptr, "gvfsd-fuse"},
    {tMountedFs::Kind::KioSmb, "kio-smb", 1 * MiB, nullptr, "kio-fuse"},
    {tMountedFs::Kind::Davfs, "davfs2", 1 * MiB, nullptr, "mount.davfs"},
    {tMountedFs::Kind::Gocryptfs, "gocryptfs", 1 * MiB, nullptr, "gocryptfs"},
    {tMountedFs::Kind::Cryfs, "cryfs", 1 * MiB, nullptr, "cryfs"},
    {tMountedFs::Kind::Encfs, "encfs", 1 * MiB, nullptr, "encfs"},
};

// The other programs a share through GVfs needs.
const char *const kGvfsTools[] = {"dbus-daemon", "gvfsd", "gio"};

// Every process started for a share's server, GVfs or davfs2 carries this in
// its environment, whoever started it (the script, smbd, the session bus or
// gvfsd), with the test's folder as its value: that finds them all when the
// share goes, also after the test process died.
const char kHelperMark[] = "KOVRIN_MOUNTEDFS=";

// Starts a share as GNOME's file manager opens it: a private session bus with
// gvfsd on it, the share opened there, and gvfsd-fuse on the mount point, the
// folder through which every other program reaches GVfs's shares. gio is
// retried until gvfsd is on the bus, and gvfsd-fuse, which needs gvfsd there,
// starts after it. $1 the test's folder, $2 the mount point, $3 the folder
// shared, $4 "smb", "sftp", "dav", "ftp" or "kiosmb", $5 the server's port,
// $6 (kiosmb) the kio-fuse program.
//   smb: a Samba server on the loopback interface with its state in the
//     test's folder, the share opened as a guest.
//   sftp: gvfsd-sftp runs "ssh" from the PATH. The one here answers its
//     version question as OpenSSH does and then speaks SFTP on the pipe
//     through the system's sftp-server, as for the sshfs kinds: the share's
//     backend and protocol without an ssh server. The port, which the
//     stand-in ignores, gives each test's share a name of its own in
//     GVfs's folders (two shares of one name make a share's URI ambiguous).
//   dav: rclone's WebDAV server on the loopback interface.
//   ftp: pyftpdlib's FTP server on the loopback interface, opened as a guest.
//   kiosmb: the same Samba share opened as KDE opens it: kio-fuse on the
//     bus with its FUSE folder on the mount point, asked for the share as
//     KDE's programs ask for it. No gvfsd there. The bus's address is left
//     in "$1/bus" for a test's program to reach kio-fuse.
const char kGvfsStart[] = R"(set -e
root=$1 mnt=$2 share=$3 scheme=$4 port=$5 kiofuse=$6
export KOVRIN_MOUNTEDFS="$root" XDG_RUNTIME_DIR="$root/run" HOME="$root/home"
mkdir -p "$root/run" "$HOME"
chmod 700 "$root/run"
if [ "$scheme" = smb ] || [ "$scheme" = kiosmb ]; then
  mkdir -p "$root/smb/state" "$root/smb/lock" "$root/smb/private" "$root/smb/cache"
  cat > "$root/smb/smb.conf" <<END
[global]
  smb ports = $port
  interfaces = lo
  bind interfaces only = yes
  disable netbios = yes
  server role = standalone server
  map to guest = Bad User
  guest account = root
  state directory = $root/smb/state
  lock directory = $root/smb/lock
  pid directory = $root/smb/lock
  ncalrpc dir = $root/smb/lock/ncalrpc
  private dir = $root/smb/private
  cache directory = $root/smb/cache
  log file = $root/smb/log
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
[share]
  path = $share
  read only = no
  guest ok = yes
  force user = root
END
  smbd -D -s "$root/smb/smb.conf"
  uri="smb://127.0.0.1:$port/share"
  inside="$mnt/smb-share:port=$port,server=127.0.0.1,share=share"
elif [ "$scheme" = dav ]; then
  rclone serve webdav --config /dev/null --addr "127.0.0.1:$port" "$share" </dev/null >"$root/dav.log" 2>&1 &
  uri="dav://127.0.0.1:$port/"
  inside="$mnt/dav:host=127.0.0.1,port=$port,ssl=false"
elif [ "$scheme" = ftp ]; then
  /usr/bin/python3 -m pyftpdlib --write --interface 127.0.0.1 --port "$port" --directory "$share" </dev/null >"$root/ftp.log" 2>&1 &
  uri="ftp://127.0.0.1:$port/"
  inside="$mnt/ftp:host=127.0.0.1,port=$port"
else
  mkdir -p "$root/bin"
  cat > "$root/bin/ssh" <<'END'
#!/bin/sh
for a in "$@"; do
  if [ "$a" = -V ]; then echo "OpenSSH_9.2p1 Debian-2" >&2; exit 0; fi
done
exec /usr/lib/openssh/sftp-server
END
  chmod 755 "$root/bin/ssh"
  export PATH="$root/bin:$PATH"
  uri="sftp://127.0.0.1:$port/"
  inside="$mnt/sftp:host=127.0.0.1,port=$port$share"
fi
# A bus that starts nothing by itself: the gvfsd a client would start there
# puts a FUSE mount of its own in the runtime folder.
cat > "$root/bus.conf" <<END
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
END
DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --config-file="$root/bus.conf" --fork --print-address)
export DBUS_SESSION_BUS_ADDRESS
echo "$DBUS_SESSION_BUS_ADDRESS" >"$root/bus"
if [ "$scheme" = kiosmb ]; then
  "$kiofuse" -f "$mnt" </dev/null >"$root/kio-fuse.log" 2>&1 &
  tries=0
  until dbus-send --session --print-reply --dest=org.kde.KIOFuse /org/kde/KIOFuse org.kde.KIOFuse.VFS.mountUrl \
      "string:$uri" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || exit 1
    sleep 0.1
  done
  exit 0
fi
/usr/libexec/gvfsd --no-fuse </dev/null >/dev/null 2>&1 &
tries=0
until gio mount -a "$uri" </dev/null 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -lt 100 ] || exit 1
  sleep 0.1
done
/usr/libexec/gvfsd-fuse "$mnt"
# It learns of the share a moment after it is up.
tries=0
until [ -d "$inside" ]; do
  tries=$((tries + 1))
  [ $tries -lt 200 ] || exit 1
  sleep 0.05
done
)";

// Mounts a WebDAV share through davfs2: rclone's WebDAV server on the
// loopback interface, and mount.davfs with a configuration of the test's own
// (its cache in the test's folder, no password asked). Linux 6.16 and later
// refuse davfs2's folder listings with its default buffer of 16 KiB, so the
// buffer is the size its authors advise for them. mount.davfs is retried
// until the server answers. $1 the test's folder, $2 the mount point, $3 the
// folder shared, $4 the server's port, $5 more mount options (or nothing).
const char kDavfsStart[] = R"(set -e
root=$1 mnt=$2 share=$3 port=$4 more=$5
export KOVRIN_MOUNTEDFS="$root"
rclone serve webdav --config /dev/null --addr "127.0.0.1:$port" "$share" </dev/null >"$root/dav.log" 2>&1 &
# Run by root, mount.davfs works as the user davfs2 once it has mounted, and
# wants its cache as Debian makes /var/cache/davfs2.
mkdir -p "$root/davfs-cache"
chown root:davfs2 "$root/davfs-cache"
chmod 775 "$root/davfs-cache"
chmod 711 "$root"
# A mount.davfs that was killed leaves its PID file, and the next one on
# the same mount point refuses to start while it is there.
rm -f "/var/run/mount.davfs/$(printf %s "${mnt#/}" | tr / -).pid"
cat > "$root/davfs2.conf" <<END
cache_dir $root/davfs-cache
buf_size 64
END
tries=0
until printf '\n\n' | mount.davfs "http://127.0.0.1:$port/" "$mnt" -o "conf=$root/davfs2.conf,uid=0,gid=0${more:+,$more}" >>"$root/davfs.log" 2>&1; do
  tries=$((tries + 1))
  [ $tries -lt 100 ] || exit 1
  sleep 0.1
done
# For about a second after it has mounted, davfs2 refuses every change with
# "Resource temporarily unavailable".
tries=0
until mkdir "$mnt/.kovrin-ready" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -lt 200 ] || exit 1
  sleep 0.05
done
rmdir "$mnt/.kovrin-ready"
)";

// A TCP port on the loopback interface that nothing listens on just now.
int freeLocalPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

// Kills every process marked with the folder (see kHelperMark), again until
// none is left, since a dying bus or gvfsd can still start one.
void killMarkedProcesses(const QByteArray &root)
{
    const QByteArray mark = kHelperMark + root;
    for (int pass = 0; pass < 10; ++pass) {
        std::vector<pid_t> found;
        for (const QString &e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const pid_t pid = pid_t(e.toLong(&ok));
            if (ok && pid != ::getpid()
                && ReadWholeFile("/proc/" + e.toLatin1() + "/environ").split('\0').contains(mark))
                found.push_back(pid);
        }
        if (found.empty())
            return;
        for (pid_t pid : found)
            ::kill(pid, SIGKILL);
        for (pid_t pid : found)
            waitForExit(pid, 5s);
    }
}

const KindInfo &info(tMountedFs::Kind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];
}

bool usesLoopMount(tMountedFs::Kind kind)
{
    return kind == tMountedFs::Kind::Ext4 || kind == tMountedFs::Kind::Xfs
        || kind == tMountedFs::Kind::Btrfs;
}

QByteArrayList mkfsCommand(tMountedFs::Kind kind, const QByteArray &image)
{
    switch (kind) {
    case tMountedFs::Kind::Ext4:
        // Small images would get 1 KiB blocks; disks in the field have 4 KiB.
        // The inode tables are written now rather than by a background thread
        // after mounting, whose writes would blur a power-cut snapshot.
        return {"mkfs.ext4", "-q", "-F", "-b", "4096", "-E", "lazy_itable_init=0,lazy_journal_init=0", image};
    case tMountedFs::Kind::Xfs:
        return {"mkfs.xfs", "-q", "-f", image};
    case tMountedFs::Kind::Btrfs:
        return {"mkfs.btrfs", "-q", "-f", image};
    case tMountedFs::Kind::ExfatFuse:
        return {"mkfs.exfat", image};
    case tMountedFs::Kind::FatFuse:
        return {"mkfs.vfat", "-F", "32", image};
    case tMountedFs::Kind::NtfsFuse:
        return {"mkntfs", "-F", "-Q", "-q", image};
    case tMountedFs::Kind::Tmpfs:
    case tMountedFs::Kind::Sshfs:
    case tMountedFs::Kind::SshfsPlain:
    case tMountedFs::Kind::Rclone:
    case tMountedFs::Kind::GvfsSmb:
    case tMountedFs::Kind::GvfsSftp:
    case tMountedFs::Kind::GvfsDav:
    case tMountedFs::Kind::GvfsFtp:
    case tMountedFs::Kind::KioSmb:
    case tMountedFs::Kind::Davfs:
    case tMountedFs::Kind::Gocryptfs:
    case tMountedFs::Kind::Cryfs:
    case tMountedFs::Kind::Encfs:
        break;
    }
    return {};
}

QByteArray joinOptions(QByteArray a, const QByteArray &b)
{
    if (a.isEmpty())
        return b;
    if (!b.isEmpty())
        a += ',' + b;
    return a;
}

void sweepOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { tMountedFs::sweepStale(); });
}

} // namespace

std::vector<tMountedFs::Kind> tMountedFs::allKinds()
{
    std::vector<Kind> kinds;
    for (const KindInfo &k : kKinds)
        kinds.push_back(k.kind);
    return kinds;
}

const char *tMountedFs::kindName(Kind kind)
{
    return info(kind).name;
}

bool tMountedFs::isFuseKind(Kind kind)
{
    return kind == Kind::ExfatFuse || kind == Kind::FatFuse || kind == Kind::NtfsFuse || isShareKind(kind);
}

bool tMountedFs::isGvfsKind(Kind kind)
{
    return kind == Kind::GvfsSmb || kind == Kind::GvfsSftp || kind == Kind::GvfsDav || kind == Kind::GvfsFtp;
}

bool tMountedFs::isDesktopShareKind(Kind kind)
{
    return isGvfsKind(kind) || kind == Kind::KioSmb;
}

bool tMountedFs::isShareKind(Kind kind)
{
    return kind == Kind::Sshfs || kind == Kind::SshfsPlain || kind == Kind::Rclone || kind == Kind::Davfs
        || kind == Kind::Gocryptfs || kind == Kind::Cryfs || kind == Kind::Encfs || isDesktopShareKind(kind);
}

quint64 tMountedFs::minimumSize(Kind kind)
{
    return info(kind).minSize;
}

bool tMountedFs::isAvailable(Kind kind, QString *whyNot)
{
    const KindInfo &k = info(kind);
    if (::geteuid() != 0) {
        setWhy(whyNot, QByteArray(k.name) + ": mounting needs root");
        return false;
    }
    // kio-fuse is not on the PATH; it is looked for below.
    for (const char *tool : {k.mkfs, kind == Kind::KioSmb ? nullptr : k.driver, (kind == Kind::ExfatFuse ? "losetup" : nullptr)}) {
        if (tool && findTool(tool).isEmpty()) {
            setWhy(whyNot, QByteArray(k.name) + ": " + tool + " is not installed");
            return false;
        }
    }
    if ((kind == Kind::Sshfs || kind == Kind::SshfsPlain || kind == Kind::GvfsSftp) && ::access(kSftpServer, X_OK) != 0) {
        setWhy(whyNot, QByteArray(k.name) + ": " + kSftpServer + " is not installed");
        return false;
    }
    if (kind == Kind::KioSmb) {
        for (const char *glob : {kKioFuseGlob, kKioSmbGlob}) {
            if (firstMatch(glob).isEmpty()) {
                setWhy(whyNot, QByteArray(k.name) + ": " + glob + " is not installed");
                return false;
            }
        }
        for (const char *tool : {"dbus-daemon", "dbus-send", "smbd"}) {
            if (findTool(tool).isEmpty()) {
                setWhy(whyNot, QByteArray(k.name) + ": " + tool + " is not installed");
                return false;
            }
        }
    }
    if (kind == Kind::Davfs && findTool("rclone").isEmpty()) {
        setWhy(whyNot, QByteArray(k.name) + ": rclone is not installed");
        return false;
    }
    if (isGvfsKind(kind)) {
        std::vector<const char *> tools(std::begin(kGvfsTools), std::end(kGvfsTools));
        tools.push_back(kind == Kind::GvfsSmb    ? "gvfsd-smb"
                        : kind == Kind::GvfsSftp ? "gvfsd-sftp"
                        : kind == Kind::GvfsDav  ? "gvfsd-dav"
                                                 : "gvfsd-ftp");
        if (kind == Kind::GvfsSmb)
            tools.push_back("smbd");
        if (kind == Kind::GvfsDav)
            tools.push_back("rclone");
        if (kind == Kind::GvfsFtp && ::access(kPyFtpdLib, R_OK) != 0) {
            setWhy(whyNot, QByteArray(k.name) + ": " + kPyFtpdLib + " is not installed");
            return false;
        }
        for (const char *tool : tools) {
            if (findTool(tool).isEmpty()) {
                setWhy(whyNot, QByteArray(k.name) + ": " + tool + " is not installed");
                return false;
            }
        }
    }
    const char *device = isFuseKind(kind) ? "/dev/fuse" : kind == Kind::Tmpfs ? nullptr : "/dev/loop-control";
    if (device && ::access(device, R_OK | W_OK) != 0) {
        setWhy(whyNot, QByteArray(k.name) + ": " + device + ": " + errnoText(errno));
        return false;
    }
    return true;
}

std::unique_ptr<tMountedFs> tMountedFs::mount(Kind kind, quint64 sizeBytes, QString *whyNot,
                                            const QByteArray &mountOptions)
{
    if (!isAvailable(kind, whyNot))
        return nullptr;
    sweepOnce();
    std::unique_ptr<tMountedFs> fs(new tMountedFs);
    fs->m_kind = kind;
    fs->m_size = std::max(sizeBytes, minimumSize(kind));
    fs->m_options = mountOptions;

    if (!fs->makeFolders(whyNot))
        return nullptr;
    const bool hasImage = kind != Kind::Tmpfs && !isShareKind(kind);
    if (hasImage)
        fs->m_image = fs->m_root + "/image";
    if (!fs->startWatchdog(whyNot))
        return nullptr;
    if (isShareKind(kind) && !fs->makeShare(whyNot))
        return nullptr;

    if (hasImage) {
        const int fd = ::open(fs->m_image.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, off_t(fs->m_size)) != 0) {
            setWhy(whyNot, "create " + fs->m_image + ": " + errnoText(errno));
            if (fd >= 0)
                ::close(fd);
            return nullptr;
        }
        ::close(fd);
        const QByteArrayList cmd = mkfsCommand(kind, fs->m_image);
        const RunResult r = run(cmd);
        if (r.status != 0) {
            setWhy(whyNot, describeFailure(cmd, r));
            return nullptr;
        }
    }
    if (!fs->mountNow(whyNot))
        return nullptr;
    return fs;
}

// The test's own folder (named so that the sweep knows its owner) with the
// mount point in it.
bool tMountedFs::makeFolders(QString *whyNot)
{
    QByteArray folder = QFile::encodeName(QDir::tempPath()) + '/' + kPrefix
        + QByteArray::number(::getpid()) + '-' + processStartTime(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        setWhy(whyNot, "mkdtemp " + folder + ": " + errnoText(errno));
        return false;
    }
    m_root = folder;
    m_mountPoint = folder + "/mnt";
    m_path = m_mountPoint;
    if (::mkdir(m_mountPoint.constData(), 0755) != 0) {
        setWhy(whyNot, "mkdir " + m_mountPoint + ": " + errnoText(errno));
        return false;
    }
    return true;
}

std::unique_ptr<tMountedFs> tMountedFs::mountImage(Kind kind, const QByteArray &imagePath,
                                                 QString *whyNot, const QByteArray &mountOptions)
{
    if (kind == Kind::Tmpfs || isShareKind(kind)) {
        setWhy(whyNot, QByteArray(kindName(kind)) + " has no image");
        return nullptr;
    }
    if (!isAvailable(kind, whyNot))
        return nullptr;
    sweepOnce();
    std::unique_ptr<tMountedFs> fs(new tMountedFs);
    fs->m_kind = kind;
    fs->m_options = mountOptions;
    fs->m_ownsImage = false;
    fs->m_image = imagePath;
    if (!fs->makeFolders(whyNot))
        return nullptr;
    if (!fs->startWatchdog(whyNot) || !fs->mountNow(whyNot))
        return nullptr;
    return fs;
}

bool tMountedFs::mountNow(QString *whyNot)
{
    QByteArrayList cmd;
    switch (m_kind) {
    case Kind::Ext4:
    case Kind::Xfs:
    case Kind::Btrfs: {
        QByteArray opts = "loop";
        // A snapshot of a mounted xfs carries the same UUID, which xfs refuses.
        if (m_kind == Kind::Xfs)
            opts += ",nouuid";
        cmd = {"mount", "-t", m_kind == Kind::Ext4 ? "ext4" : m_kind == Kind::Xfs ? "xfs" : "btrfs",
               "-o", joinOptions(opts, m_options), m_image, m_mountPoint};
        break;
    }
    case Kind::Tmpfs:
        cmd = {"mount", "-t", "tmpfs", "-o",
               joinOptions("size=" + QByteArray::number(m_size) + ",mode=0755", m_options),
               "kovrin-mountedfs", m_mountPoint};
        break;
    case Kind::ExfatFuse: {
        // Run as root, exfat-fuse mounts as "fuseblk" and insists on a block
        // device, so the image goes through a loop device first.
        const QByteArrayList setup{"losetup", "-f", "--show", m_image};
        const RunResult r = run(setup);
        if (r.status != 0) {
            setWhy(whyNot, describeFailure(setup, r));
            return false;
        }
        m_device = r.output.trimmed();
        cmd = {"mount.exfat-fuse"};
        if (!m_options.isEmpty())
            cmd << "-o" << m_options;
        cmd << m_device << m_mountPoint;
        break;
    }
    case Kind::FatFuse:
        // Without "rw+" fusefat mounts read-only and every write fails with EROFS.
        cmd = {"fusefat", "-o", joinOptions("rw+", m_options), m_image, m_mountPoint};
        break;
    case Kind::NtfsFuse:
        cmd = {"ntfs-3g"};
        if (!m_options.isEmpty())
            cmd << "-o" << m_options;
        cmd << m_image << m_mountPoint;
        break;
    case Kind::Sshfs:
    case Kind::SshfsPlain:
        // sshfs runs its "ssh" with its own options and the host after it;
        // "sh -c" gives those to the server as $0, $1, ..., which it ignores,
        // and the server speaks SFTP on the pipe. sshfs splits the command
        // at blanks, so the server's own arguments come through the
        // environment.
        cmd = {"env", "KOVRIN_SFTP_SERVER=" + QByteArray(kSftpServer)
                          + (m_kind == Kind::SshfsPlain ? " -P hardlink,posix-rename" : ""),
               "sshfs", "-o", joinOptions("ssh_command=sh -c $KOVRIN_SFTP_SERVER", m_options),
               "share:" + m_remote, m_mountPoint};
        break;
    case Kind::Rclone:
        // Its own background process; no configuration file is needed for
        // a local folder.
        cmd = {"rclone", "mount", "--daemon", "--config", "/dev/null", m_remote, m_mountPoint};
        if (!m_options.isEmpty())
            cmd << "-o" << m_options;
        break;
    case Kind::GvfsSmb:
    case Kind::GvfsSftp:
    case Kind::GvfsDav:
    case Kind::GvfsFtp:
    case Kind::KioSmb: {
        // The same port after a remount, so that the share keeps its path.
        if (m_port == 0)
            m_port = freeLocalPort();
        const QByteArray port = QByteArray::number(m_port);
        const char *scheme = m_kind == Kind::GvfsSmb    ? "smb"
                             : m_kind == Kind::GvfsSftp ? "sftp"
                             : m_kind == Kind::GvfsDav  ? "dav"
                             : m_kind == Kind::GvfsFtp  ? "ftp"
                                                        : "kiosmb";
        cmd = {"sh", "-c", kGvfsStart, "kovrin-mountedfs-gvfs", m_root, m_mountPoint, m_remote, scheme, port,
               m_kind == Kind::KioSmb ? firstMatch(kKioFuseGlob) : QByteArray()};
        m_path = m_mountPoint + (m_kind == Kind::GvfsSmb    ? "/smb-share:port=" + port + ",server=127.0.0.1,share=share"
                                 : m_kind == Kind::GvfsSftp ? "/sftp:host=127.0.0.1,port=" + port + m_remote
                                 : m_kind == Kind::GvfsDav  ? "/dav:host=127.0.0.1,port=" + port + ",ssl=false"
                                 : m_kind == Kind::GvfsFtp  ? "/ftp:host=127.0.0.1,port=" + port
                                                            : "/smb/127.0.0.1:" + port + "/share");
        break;
    }
    case Kind::Gocryptfs:
        // The encrypted folder is made once; a remount opens it again.
        cmd = {"sh", "-c", R"(set -e
printf %s kovrin-test >"$1/password"
[ -e "$2/gocryptfs.conf" ] || gocryptfs -q -init -passfile "$1/password" "$2"
gocryptfs -q -passfile "$1/password" "$2" "$3")",
               "kovrin-mountedfs-gocryptfs", m_root, m_remote, m_mountPoint};
        break;
    case Kind::Cryfs:
        // Made on the first mount, opened on the next; its password comes on
        // standard input, and its own questions are answered by its defaults.
        // What it remembers of each vault stays in the test's folder.
        cmd = {"sh", "-c", R"(printf %s kovrin-test | CRYFS_FRONTEND=noninteractive CRYFS_NO_UPDATE_CHECK=true \
CRYFS_LOCAL_STATE_DIR="$1/cryfs-state" cryfs "$2" "$3")",
               "kovrin-mountedfs-cryfs", m_root, m_remote, m_mountPoint};
        break;
    case Kind::Encfs:
        // Made with its standard settings on the first mount, opened on the next.
        cmd = {"encfs", "--standard", "--extpass=echo kovrin-test", m_remote, m_mountPoint};
        break;
    case Kind::Davfs:
        if (m_port == 0)
            m_port = freeLocalPort();
        cmd = {"sh", "-c", kDavfsStart, "kovrin-mountedfs-davfs", m_root, m_mountPoint, m_remote,
               QByteArray::number(m_port), m_options};
        break;
    }
    const RunResult r = run(cmd);
    const std::vector<MountEntry> mounts = readMounts();
    const MountEntry *entry = findMount(mounts, m_mountPoint);
    if (m_kind == Kind::ExfatFuse) {
        // Detaching a busy loop device only marks it to go away with its last
        // user, so a crashed test cannot leave it behind.
        run({"losetup", "-d", m_device});
    }
    if (r.status != 0 || !entry) {
        setWhy(whyNot, describeFailure(cmd, r) + (entry ? "" : " (nothing mounted)"));
        if (entry)
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
        stopHelpers();
        return false;
    }
    m_mounted = true;
    if (usesLoopMount(m_kind))
        m_device = entry->source;
    if (isFuse()) {
        m_daemon = findFuseDaemon(info(m_kind).driver, m_mountPoint);
        if (m_daemon == 0) {
            // A mount we cannot stop cleanly is worse than none.
            unmount();
            setWhy(whyNot, QByteArray(kindName(m_kind)) + ": mounted, but its driver process was not found");
            return false;
        }
    }
    return true;
}

bool tMountedFs::unmount(QString *whyNot)
{
    if (!m_mounted)
        return true;
    m_mounted = false;
    bool clean = false;
    int lastErr = 0;
    // A file closed a moment ago by a child process that is still being
    // reaped keeps the file system busy briefly; give that a second.
    for (int attempt = 0; attempt < 20 && !clean; ++attempt) {
        if (::umount2(m_mountPoint.constData(), 0) == 0) {
            clean = true;
            break;
        }
        lastErr = errno;
        if (lastErr != EBUSY)
            break;
        std::this_thread::sleep_for(50ms);
    }
    if (!clean)
        ::umount2(m_mountPoint.constData(), MNT_DETACH);

    // A plain FUSE driver gets no synchronous farewell: it finishes writing
    // its image after umount returns, so wait for it before anyone reuses the
    // image (remount) or deletes it.
    if (m_daemon) {
        if (!waitForExit(m_daemon, clean ? 60s : 5s)) {
            ::kill(m_daemon, SIGTERM);
            if (!waitForExit(m_daemon, 5s))
                ::kill(m_daemon, SIGKILL);
            waitForExit(m_daemon, 5s);
        }
        m_daemon = 0;
    }
    stopHelpers();
    if (!m_device.isEmpty()) {
        // The loop device goes away by itself with its last user; a remount
        // straight away must not find the old one still holding the image.
        const auto until = std::chrono::steady_clock::now() + (clean ? 10s : 1s);
        while (loopStillBacked(m_device) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        m_device.clear();
    }
    if (!clean) {
        setWhy(whyNot, "umount " + m_mountPoint + ": " + errnoText(lastErr) + " (detached lazily)");
        return false;
    }
    return true;
}

bool tMountedFs::remount(QString *whyNot)
{
    if (m_kind == Kind::Tmpfs) {
        // A tmpfs keeps nothing once unmounted; remounting in place is the
        // closest it has (and keeps the test's files).
        if (::mount(nullptr, m_mountPoint.constData(), nullptr, MS_REMOUNT, nullptr) != 0) {
            setWhy(whyNot, "remount " + m_mountPoint + ": " + errnoText(errno));
            return false;
        }
        return true;
    }
    if (!unmount(whyNot))
        return false;
    return mountNow(whyNot);
}

bool tMountedFs::killDaemonAndRemount(QString *whyNot)
{
    if (!isFuse() || !m_mounted || m_daemon == 0) {
        setWhy(whyNot, "not a mounted FUSE file system");
        return false;
    }
    ::kill(m_daemon, SIGCONT);
    ::kill(m_daemon, SIGKILL);
    waitForExit(m_daemon, 10s);
    m_daemon = 0;
    // The dead connection makes the mount return ENOTCONN, but it stays until unmounted.
    if (!unmount(whyNot))
        return false;
    return mountNow(whyNot);
}

QByteArray tMountedFs::shareUri() const
{
    const QByteArray port = QByteArray::number(m_port);
    switch (m_kind) {
    case Kind::GvfsSmb:
    case Kind::KioSmb:
        return "smb://127.0.0.1:" + port + "/share";
    case Kind::GvfsSftp:
        return "sftp://127.0.0.1:" + port + m_remote;
    case Kind::GvfsDav:
        return "dav://127.0.0.1:" + port;
    case Kind::GvfsFtp:
        return "ftp://127.0.0.1:" + port;
    default:
        return {};
    }
}

bool tMountedFs::snapshotImage(const QByteArray &dest, QString *whyNot) const
{
    if (m_image.isEmpty()) {
        setWhy(whyNot, QByteArray(kindName(m_kind)) + " has no image");
        return false;
    }
    if (!m_mounted) {
        QByteArray why;
        if (!copySparse(m_image, dest, &why)) {
            setWhy(whyNot, why);
            return false;
        }
        return true;
    }
    // A stopped FUSE driver writes nothing more to its image; the kernel
    // just queues requests for it until it runs again.
    struct Resume {
        pid_t pid;
        ~Resume()
        {
            if (pid)
                ::kill(pid, SIGCONT);
        }
    } resume{0};
    if (m_daemon) {
        ::kill(m_daemon, SIGSTOP);
        resume.pid = m_daemon;
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (processState(m_daemon) != 'T' && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
    }
    if (m_device.isEmpty()) {
        QByteArray why;
        if (!copySparse(m_image, dest, &why)) {
            setWhy(whyNot, why);
            return false;
        }
        return true;
    }
    // The loop device writes into the image file as requests complete, and
    // the file system above keeps writing back in the background even when
    // every process is stopped. A copy taken while nothing is in flight and
    // no write completes until it is done is a state the disk really had.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        const DeviceActivity before = deviceActivity(m_device);
        if (!before.idle()) {
            std::this_thread::sleep_for(2ms);
            continue;
        }
        QByteArray why;
        if (!copySparse(m_image, dest, &why)) {
            setWhy(whyNot, why);
            return false;
        }
        const DeviceActivity after = deviceActivity(m_device);
        if (after.idle() && before.sameWrites(after))
            return true;
    }
    setWhy(whyNot, m_device + " never stayed idle long enough to copy " + m_image);
    return false;
}

int tMountedFs::repairImage(Kind kind, const QByteArray &imagePath, QByteArray *log)
{
    QByteArrayList cmd;
    switch (kind) {
    case Kind::Ext4:
        cmd = {"e2fsck", "-f", "-y", imagePath};
        break;
    case Kind::Xfs:
        // xfs_repair refuses a dirty log; xfs recovers by replaying it at
        // mount time, which is what a boot after a power cut does.
        if (log)
            *log += "xfs: the log is replayed by mounting\n";
        return 0;
    case Kind::Btrfs:
        cmd = {"btrfs", "check", imagePath};
        break;
    case Kind::ExfatFuse:
        cmd = {"fsck.exfat", "-y", imagePath};
        break;
    case Kind::FatFuse:
        cmd = {"fsck.vfat", "-a", "-w", imagePath};
        break;
    case Kind::NtfsFuse:
        cmd = {"ntfsfix", imagePath};
        break;
    case Kind::Tmpfs:
    case Kind::Sshfs:
    case Kind::SshfsPlain:
    case Kind::Rclone:
    case Kind::GvfsSmb:
    case Kind::GvfsSftp:
    case Kind::GvfsDav:
    case Kind::GvfsFtp:
    case Kind::KioSmb:
    case Kind::Davfs:
    case Kind::Gocryptfs:
    case Kind::Cryfs:
    case Kind::Encfs:
        if (log)
            *log += QByteArray(kindName(kind)) + " has no image\n";
        return -1;
    }
    const RunResult r = run(cmd, 600s);
    if (log)
        *log += r.output;
    return r.status;
}

int tMountedFs::sweepStale()
{
    int dropped = 0;
    std::vector<MountEntry> mounts = readMounts();
    // Deepest first, so nested mounts come off before their parents.
    std::sort(mounts.begin(), mounts.end(), [](const MountEntry &a, const MountEntry &b) {
        return a.mountPoint.size() > b.mountPoint.size();
    });
    for (const MountEntry &m : mounts) {
        for (const QByteArray &part : m.mountPoint.split('/')) {
            if (ownerIsGone(part)) {
                if (::umount2(m.mountPoint.constData(), MNT_DETACH) == 0)
                    ++dropped;
                break;
            }
        }
    }
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    const QStringList leftovers = QDir(QDir::tempPath())
                                      .entryList({QString::fromLatin1(kPrefix) + '*'},
                                                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : leftovers) {
        const QByteArray folder = QFile::encodeName(name);
        if (!ownerIsGone(folder))
            continue;
        detachLoopsOf(tmp + '/' + folder + "/image");
        killMarkedProcesses(tmp + '/' + folder);
        removeTree(tmp + '/' + folder);
    }
    return dropped;
}

bool tMountedFs::startWatchdog(QString *whyNot)
{
    // Waits on its standard input, whose other end only this process holds.
    // End of input means this process died (on a clean end we kill the
    // watchdog first): it then drops the mount lazily (a FUSE
    // driver exits once its mount is gone; a loop device detaches with its
    // last user) and deletes the folder, never crossing into a mount.
    static const char script[] =
        "trap '' HUP INT TERM QUIT PIPE\n"
        "IFS= read -r word\n"
        "umount -l \"$1\" 2>/dev/null\n"
        "for d in $(losetup -n -O NAME -j \"$2\" 2>/dev/null); do losetup -d \"$d\"; done\n"
        "for p in /proc/[0-9]*; do\n"
        "  grep -qsxzF \"KOVRIN_MOUNTEDFS=$3\" \"$p/environ\" && kill -9 \"${p#/proc/}\"\n"
        "done\n"
        "rm -rf --one-file-system \"$3\"\n";
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        setWhy(whyNot, "pipe: " + errnoText(errno));
        return false;
    }
    const QByteArray shell = findTool("sh");
    char *argv[] = {const_cast<char *>("kovrin-mountedfs-watchdog"), const_cast<char *>("-c"),
                    const_cast<char *>(script), const_cast<char *>("kovrin-mountedfs-watchdog"),
                    const_cast<char *>(m_mountPoint.constData()),
                    const_cast<char *>(m_image.constData()),
                    const_cast<char *>(m_root.constData()), nullptr};
    SpawnSetup setup(fds[0], -1, true);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, shell.constData(), &setup.actions, &setup.attr, argv,
                                toolEnvironment().data());
    ::close(fds[0]);
    if (err != 0) {
        ::close(fds[1]);
        setWhy(whyNot, "cannot start the watchdog: " + errnoText(err));
        return false;
    }
    m_watchdogPipe = fds[1];
    m_watchdog = pid;
    return true;
}

void tMountedFs::stopWatchdog()
{
    if (m_watchdogPipe < 0)
        return;
    // Our own child: killing it is the quiet way to say goodbye (writing
    // to it could raise SIGPIPE in the test if it had died).
    ::kill(m_watchdog, SIGKILL);
    ::close(m_watchdogPipe);
    m_watchdogPipe = -1;
    while (::waitpid(m_watchdog, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_watchdog = 0;
}

tMountedFs::~tMountedFs()
{
    unmount();
    if (m_ownsImage && !m_image.isEmpty())
        ::unlink(m_image.constData());
    removeTree(m_root);
    stopWatchdog();
}

// The folder shared.
bool tMountedFs::makeShare(QString *whyNot)
{
    m_remote = m_root + "/share";
    if (::mkdir(m_remote.constData(), 0755) != 0) {
        setWhy(whyNot, "mkdir " + m_remote + ": " + errnoText(errno));
        return false;
    }
    return true;
}

QString tMountedFs::pathString() const
{
    return QFile::decodeName(m_path);
}

void tMountedFs::stopHelpers()
{
    if (isDesktopShareKind(m_kind) || m_kind == Kind::Davfs)
        killMarkedProcesses(m_root);
}

QByteArray tMountedFs::busAddress() const
{
    return isDesktopShareKind(m_kind) ? ReadWholeFile(m_root + "/bus").trimmed() : QByteArray();
}
