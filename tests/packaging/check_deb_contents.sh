#!/usr/bin/env bash
# `cpack -G DEB` from the build, then the package read back with dpkg-deb:
# its control fields (dependencies found by dpkg-shlibdeps, section,
# maintainer, description), its exact file list with owners and modes, the
# md5sums, stripped programs, manual pages and changelog compressed the
# Debian way, and the changelog's version equal to the package's.
# (lintian and an install into a clean root: scripts/check-deb.sh, in CI.)
#
# check_deb_contents.sh BUILD_DIR VERSION
source "$(dirname "$0")/test_lib.sh"
build=$1 version=$2
need dpkg-shlibdeps dpkg-dev

(cd "$build" && "${CPACK_COMMAND:-cpack}" -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
arch=$(dpkg --print-architecture)
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

# Control fields.
expect_eq "$(field Package)" tavrisk "Package"
package_version=$(field Version)
[[ $package_version =~ ^${version//./\\.}-[0-9]+$ ]] || fail "Version $package_version is not $version-N"
expect_eq "$(basename "$deb")" "tavrisk_${package_version}_${arch}.deb" "file name"
expect_eq "$(field Architecture)" "$arch" "Architecture"
expect_eq "$(field Section)" utils "Section"
expect_eq "$(field Priority)" optional "Priority"
[[ $(field Maintainer) =~ ^Orvane\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
expect_eq "$(field Recommends)" xdg-utils "Recommends"
[[ $(field Homepage) == https://* ]] || fail "Homepage: $(field Homepage)"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no extended description: $description"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libsodium23; do
  [[ ", $depends" == *", $library (>= "[0-9]* ]] ||
    fail "Depends lacks $library with its version: $depends"
done

# Control members.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort >"$scratch/control-members"
expect_eq "$(tr '\n' ' ' <"$scratch/control-members")" "control md5sums " "control members"

# The files, exactly, owned by root: programs 0755, data 0644.
expected="-rwxr-xr-x ./usr/bin/tavrisk
-rwxr-xr-x ./usr/bin/tavrisk-cli
-rw-r--r-- ./usr/share/applications/tavrisk.desktop
-rw-r--r-- ./usr/share/bash-completion/completions/tavrisk-cli
-rw-r--r-- ./usr/share/doc/tavrisk/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/tavrisk/copyright
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/tavrisk.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/tavrisk.svg
-rw-r--r-- ./usr/share/lintian/overrides/tavrisk
-rw-r--r-- ./usr/share/man/man1/tavrisk-cli.1.gz
-rw-r--r-- ./usr/share/man/man1/tavrisk.1.gz
-rw-r--r-- ./usr/share/metainfo/com.example.orvane.tavrisk.metainfo.xml
-rw-r--r-- ./usr/share/tavrisk/TKHelp.htm"
listing=$(dpkg-deb -c "$deb")
expect_eq "$(grep -v '^d' <<<"$listing" | awk '{ print $1, $6 }' | sort)" "$(sort <<<"$expected")" "files and modes"
others=$(awk '$2 != "root/root"' <<<"$listing")
[ -z "$others" ] || fail "not owned by root: $others"
dirs=$(awk '/^d/ && $1 != "drwxr-xr-x"' <<<"$listing")
[ -z "$dirs" ] || fail "folders not 0755: $dirs"

# md5sums match the files.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$scratch/control"
(cd "$root" && md5sum --quiet -c "$scratch/control/md5sums") || fail "md5sums do not match"
expect_eq "$(wc -l <"$scratch/control/md5sums")" "$(grep -vc '^d' <<<"$listing")" "md5sums entries"

# Programs stripped of symbols and debug information.
for program in tavrisk tavrisk-cli; do
  sections=$(readelf -S "$root/usr/bin/$program")
  if grep -qE '\.symtab|\.debug_' <<<"$sections"; then fail "$program is not stripped"; fi
done

# gzip -9n: no file name, no time stamp, best compression (XFL 2).
for gz in usr/share/man/man1/tavrisk.1.gz usr/share/man/man1/tavrisk-cli.1.gz \
  usr/share/doc/tavrisk/changelog.Debian.gz; do
  read -r -a header < <(od -An -tx1 -N9 "$root/$gz")
  flags=$((16#${header[3]}))
  [ $((flags & 8)) -eq 0 ] || fail "$gz stores its file name"
  expect_eq "${header[4]}${header[5]}${header[6]}${header[7]}" 00000000 "$gz time stamp"
  expect_eq "${header[8]}" 02 "$gz compression level"
done

# The changelog names this very version.
zcat "$root/usr/share/doc/tavrisk/changelog.Debian.gz" >"$scratch/changelog"
expect_eq "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" "$package_version" "changelog version"
expect_eq "$(head -1 "$root/usr/share/doc/tavrisk/copyright")" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "copyright file"

finish
