#!/usr/bin/env bash
# Installs the built program into a scratch DESTDIR under two prefixes and
# checks what a desktop needs of it: the program, a desktop entry and
# AppStream data that pass the freedesktop validators and name each other,
# the icon in every size the entry's Icon= is looked up in, and the Dolphin
# service menu that starts the program with the selection.
set -euo pipefail
build=$1
id=org.example.kovrin_files.KovrinFiles
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for prefix in /usr /opt/kovrin; do
  DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null
  root=$dest$prefix
  [ -x "$root/bin/kovrin-files" ] || fail "$prefix: no program in bin"
  desktop=$root/share/applications/$id.desktop
  metainfo=$root/share/metainfo/$id.metainfo.xml
  menu=$root/share/kio/servicemenus/kovrin-files-add.desktop
  for f in "$desktop" "$metainfo" "$menu" "$root/share/icons/hicolor/scalable/apps/$id.svg"; do
    [ -f "$f" ] || fail "$prefix: missing $f"
  done
  # Nothing may land outside DESTDIR.
  [ -z "$(find "$dest" -mindepth 1 -maxdepth 1 ! -name usr ! -name opt)" ] || fail "files outside the prefix"
done

root=$dest/usr
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"

# The entry and the AppStream data point at each other and at the program.
grep -qx "Exec=kovrin-files %F" "$desktop" || fail "Exec line"
grep -qx "Icon=$id" "$desktop" || fail "Icon line"
for key in "Name" "Name\[ru\]" "Comment" "Comment\[ru\]"; do
  grep -q "^$key=." "$desktop" || fail "desktop entry has no $key"
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "launchable"
grep -q "<id>$id</id>" "$metainfo" || fail "component id"
grep -q "<binary>kovrin-files</binary>" "$metainfo" || fail "provided binary"
grep -q 'version="[0-9]' "$metainfo" || fail "release version"

# Every PNG is the size its folder says (width and height from the header).
for size in 16 22 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size}px icon"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$dims" = "$size $size" ] || fail "$png is $dims"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || fail "scalable icon is no SVG"

# The service menu: a KDE file desktop-file-validate does not know, so its
# keys are checked here.
grep -qx "X-KDE-ServiceTypes=KonqPopupMenu/Plugin" "$menu" || fail "service type"
grep -qx "Exec=kovrin-files -- %F" "$menu" || fail "service menu Exec"
grep -qx "Name=Add to Kovrin files" "$menu" || fail "service menu name"
grep -q "^Name\[ru\]=." "$menu" || fail "service menu has no Russian name"
grep -qx "Icon=$id" "$menu" || fail "service menu icon"
[ -x "$menu" ] || fail "service menu is not executable"
echo "installed files are valid"
