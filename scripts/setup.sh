#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and
# configures and builds the program into build/. The copy/move engine's tests
# make and mount real file systems (ext4, xfs, btrfs, exFAT and FAT through
# FUSE, NTFS through ntfs-3g, SFTP shares through sshfs, served by the
# sftp-server program alone: no ssh server is installed or started, a
# cloud mount through rclone, and Windows, SFTP, WebDAV and FTP shares opened
# as GNOME opens them, GVfs through gvfsd-fuse, and a Windows share as KDE
# opens it, through kio-fuse and KIO's SMB worker, and a WebDAV share
# mounted through davfs2, served by servers of the test's own on the loopback
# interface (Samba, rclone, pyftpdlib), started only by the test, and
# encrypted folders through CryFS, gocryptfs and EncFS, as Plasma Vaults makes
# them), so their tools are here too; bc serves the file-operation benchmark
# script; xxHash hashes copies that are verified.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools libqt6dbus6 qt6-translations-l10n
          libsdl2-dev libcanberra-dev
          libgtest-dev libbenchmark-dev
          fonts-liberation2 fonts-dejavu-core
          dbus-daemon dbus-bin desktop-file-utils appstream
          libacl1-dev libattr1-dev
          e2fsprogs xfsprogs btrfs-progs dosfstools exfatprogs
          fuse3 exfat-fuse fusefat ntfs-3g sshfs openssh-sftp-server rclone
          samba gvfs-daemons gvfs-backends gvfs-fuse libglib2.0-bin python3-pyftpdlib
          kio-fuse kio-extras davfs2 gocryptfs cryfs encfs
          bc libxxhash-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"
