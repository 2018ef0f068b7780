#pragma once
// A real, freshly made file system mounted for the length of a test: a sparse
// image in a temporary folder, formatted and mounted through the loop device
// or a FUSE driver, a tmpfs, or a folder shared through sshfs (SFTP), rclone
// or GVfs (SMB). The copy/move engine meets these in the field (USB sticks in
// exFAT or FAT32 through FUSE, NTFS through ntfs-3g, ext4/xfs/btrfs disks,
// network shares),
// and each one breaks a different assumption about links, renames, names,
// inode numbers and durability, so the engine's tests run against the real
// thing.
//
// Everything a tMountedFs starts is undone by its destructor. Because a test
// process can also die (a crash, a failed assertion that aborts, SIGKILL from a
// time-out), each mount has a small watchdog process that lazily unmounts and
// deletes the folder once the test process is gone without saying goodbye, and
// mount() first sweeps leftovers of dead processes. Folders are named
// "kovrin-mountedfs-<pid>-<start time>-XXXXXX" under the temporary folder, so the
// sweep never touches a mount of a test that is still running next to it.
//
// Needs root (loop devices, mount(2)); mount() returns null with the reason
// when a tool or privilege is missing, so a test can skip with that reason.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <sys/types.h>
#include <vector>

class tMountedFs {
public:
    // Sshfs: a folder of this machine mounted through sshfs, the driver of
    // SFTP shares, talking to the system's sftp-server through a pipe rather
    // than over ssh: the share's driver and protocol without a server.
    // SshfsPlain: the same with a server that refuses OpenSSH's hard-link
    // and posix-rename extensions, as servers that speak only the protocol
    // itself do (its rename never replaces a file).
    // Rclone: a folder mounted through rclone, the driver people use for
    // cloud storage, with its local folder as the "remote".
    // GvfsSmb, GvfsSftp: a Windows (SMB) or SFTP share as GNOME and the
    // desktops built on GVfs open it, and as every other program then sees
    // it: a folder shared by a Samba server of its own on the loopback
    // interface, or by the system's sftp-server through a pipe, opened by
    // GVfs on a private session bus and reached through gvfsd-fuse.
    // GvfsDav: a WebDAV share (Nextcloud and the like) opened the same way,
    // served by rclone's WebDAV server on the loopback interface.
    // GvfsFtp: an FTP share (routers' and NASes' USB storage) opened the
    // same way, served by pyftpdlib on the loopback interface.
    // KioSmb: the Windows share of GvfsSmb as KDE's programs open it when
    // another program is to reach it: through kio-fuse, KIO's FUSE folder,
    // on a private session bus.
    // Davfs: the WebDAV share of GvfsDav mounted through davfs2, the WebDAV
    // driver that Nextcloud and ownCloud tell Linux users to mount with. It
    // keeps what is written in a cache of its own and sends a file to the
    // server some seconds after it is closed.
    // Gocryptfs, Cryfs, Encfs: an encrypted folder over a folder of the
    // test's, as KDE's Plasma Vaults (CryFS by default) and SiriKali make them.
    enum class Kind { Ext4, Xfs, Tmpfs, ExfatFuse, FatFuse, NtfsFuse, Btrfs, Sshfs, SshfsPlain, Rclone, GvfsSmb, GvfsSftp, GvfsDav, GvfsFtp,
                      KioSmb, Davfs, Gocryptfs, Cryfs, Encfs };

    static std::vector<Kind> allKinds();
    static const char *kindName(Kind kind); // "ext4", "xfs", "tmpfs", "exfat-fuse", ...
    static bool isFuseKind(Kind kind);
    static bool isShareKind(Kind kind); // sshfs, either server, rclone, GVfs, kio-fuse, davfs2, an encrypted folder: a folder, no image
    static bool isGvfsKind(Kind kind);
    // GVfs's and kio-fuse's shares: opened on a private session bus by the
    // desktop's own daemons, which number files as they are looked up.
    static bool isDesktopShareKind(Kind kind);
    // The smallest size mount() makes of this kind (xfs will not go below 300 MiB).
    static quint64 minimumSize(Kind kind);
    static bool isAvailable(Kind kind, QString *whyNot = nullptr);

    // A new, empty file system of max(sizeBytes, minimumSize(kind)) bytes (the
    // image is sparse, so it costs only what is written). mountOptions are
    // added to the kind's own ("commit=1", "sync", ...).
    static std::unique_ptr<tMountedFs> mount(Kind kind, quint64 sizeBytes, QString *whyNot,
                                            const QByteArray &mountOptions = {});
    // Mounts an image that already exists, e.g. a snapshot taken after a
    // simulated power cut. The image is left in place when this object goes.
    static std::unique_ptr<tMountedFs> mountImage(Kind kind, const QByteArray &imagePath,
                                                 QString *whyNot,
                                                 const QByteArray &mountOptions = {});

    // Runs the kind's own checker over an unmounted image the way a boot-time
    // check would after a power cut (e2fsck -fy, xfs_repair, btrfs check,
    // fsck.exfat -y, fsck.vfat -a, ntfsfix). Returns the checker's exit status
    // (-1 when it could not run); its output is appended to *log.
    static int repairImage(Kind kind, const QByteArray &imagePath, QByteArray *log);

    // Unmounts what earlier test processes left behind when they died.
    // mount() runs it once per process. Returns how many mounts it dropped.
    static int sweepStale();

    ~tMountedFs();
    tMountedFs(const tMountedFs &) = delete;
    tMountedFs &operator=(const tMountedFs &) = delete;

    Kind kind() const { return m_kind; }
    bool isFuse() const { return isFuseKind(m_kind); }
    bool isMounted() const { return m_mounted; }
    QByteArray path() const { return m_path; } // native bytes; for SMB the share in the mount
    QString pathString() const;
    QByteArray imagePath() const { return m_image; } // empty for tmpfs and sshfs
    // sshfs, rclone and the GVfs shares: the folder the server shares, on
    // this machine; what is made there the mount has never seen.
    QByteArray remotePath() const { return m_remote; }
    // "/dev/loopN" for loop-backed kinds and exFAT, empty otherwise.
    QByteArray device() const { return m_device; }
    // The FUSE driver's process, 0 for kernel file systems.
    pid_t daemonPid() const { return m_daemon; }
    // A share through GVfs or kio-fuse as the desktop names it, the folder
    // path() shows ("smb://127.0.0.1:<port>/share"): GNOME's and KDE's file
    // managers drag and copy the share's files as this, with their paths
    // after it. Empty for the other kinds.
    QByteArray shareUri() const;
    // The private session bus the GVfs or kio-fuse share was opened on.
    QByteArray busAddress() const;

    // Copies the image as its "disk" holds it at this moment, i.e. only what
    // the file system has already handed to its block device: page-cache
    // contents of the mounted file system that were never written out are not
    // in it, exactly as after a power cut. The copy is taken while the device
    // is idle and retried if a write completed meanwhile, so it is never torn;
    // a FUSE driver is stopped (SIGSTOP) while its image is copied. Sparse.
    bool snapshotImage(const QByteArray &dest, QString *whyNot) const;

    // Unmounts cleanly and mounts the same image again, so a test sees what the
    // file system actually stored rather than what the kernel still caches.
    bool remount(QString *whyNot);
    // FUSE only: kills the driver with SIGKILL, as a crash of the driver or a
    // yanked stick would, drops the dead mount and mounts the image again. A
    // file the driver acknowledged with fsync must be there afterwards.
    bool killDaemonAndRemount(QString *whyNot);

    // Unmounts now (the destructor does it too). A busy file system is
    // detached lazily; that still counts as a failure, with the reason.
    bool unmount(QString *whyNot = nullptr);

private:
    tMountedFs() = default;
    bool makeFolders(QString *whyNot);
    bool mountNow(QString *whyNot);
    bool startWatchdog(QString *whyNot);
    void stopWatchdog();
    bool makeShare(QString *whyNot);
    bool startSmbShare(QString *whyNot);
    void stopHelpers();

    Kind m_kind = Kind::Tmpfs;
    quint64 m_size = 0;
    QByteArray m_options;
    QByteArray m_root;       // our temporary folder, removed at the end ("" when not ours)
    QByteArray m_mountPoint;
    QByteArray m_path;
    QByteArray m_image;
    bool m_ownsImage = true;
    QByteArray m_device;
    pid_t m_daemon = 0;
    bool m_mounted = false;
    int m_watchdogPipe = -1;
    pid_t m_watchdog = 0;
    QByteArray m_remote; // sshfs, rclone: the folder shared
    int m_port = 0;      // GVfs and kio-fuse shares: the server's port (SFTP: a name of its own only)
};
