#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, checked as a user meets it: the
# exact file list and modes, both programs' --version, the help page found by
# the installed program's own lookup, and the manual pages, desktop entry,
# AppStream entry and bash completion through their standard checkers.
#
# check_install.sh BUILD_DIR GUI(ON|OFF) VERSION BINDIR DATADIR MANDIR HELP_PROBE
source "$(dirname "$0")/test_lib.sh"
build=$1 gui=$2 version=$3 bindir=$4 datadir=$5 mandir=$6 probe=$7

prefix=$scratch/prefix
"${CMAKE_COMMAND:-cmake}" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; exit 1; }

# The file list, exactly, with modes: programs 0755, data 0644.
expected=(
  "755 $bindir/tavrisk-cli"
  "644 $datadir/bash-completion/completions/tavrisk-cli"
  "644 $datadir/doc/tavrisk/copyright"
  "644 $mandir/man1/tavrisk-cli.1.gz"
)
if [ "$gui" = ON ]; then
  expected+=(
    "755 $bindir/tavrisk"
    "644 $datadir/applications/tavrisk.desktop"
    "644 $datadir/icons/hicolor/48x48/apps/tavrisk.png"
    "644 $datadir/icons/hicolor/scalable/apps/tavrisk.svg"
    "644 $datadir/metainfo/com.example.orvane.tavrisk.metainfo.xml"
    "644 $mandir/man1/tavrisk.1.gz"
    "644 $datadir/tavrisk/TKHelp.htm"
  )
fi
actual=$(cd "$prefix" && find . ! -type d -printf '%m %P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "installed files differ:
$(diff <(echo "$wanted") <(echo "$actual") || true)"

# The programs run from the prefix.
expect_eq "$("$prefix/$bindir/tavrisk-cli" --version)" "tavrisk-cli $version" "installed tavrisk-cli --version"
if [ "$gui" = ON ]; then
  expect_eq "$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/$bindir/tavrisk" --version)" "tavrisk $version" \
    "installed tavrisk --version (no display)"
  # The Help command's lookup, from the installed program's folder and from
  # the build tree's.
  expect_eq "$("$probe" "$prefix/$bindir")" "$prefix/$datadir/tavrisk/TKHelp.htm" "help page, installed"
  expect_eq "$("$probe" "$build/app")" "$build/app/TKHelp.htm" "help page, build tree"
fi

# Manual pages: no warnings from man's formatter, the version in the header.
need man man-db
pages=(tavrisk-cli)
[ "$gui" = ON ] && pages+=(tavrisk)
for page in "${pages[@]}"; do
  file=$prefix/$mandir/man1/$page.1.gz
  gzip -t "$file" || fail "$page.1.gz is not gzip"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $page.1: $warnings"
  header=$(zcat "$file" | grep '^\.TH')
  [[ $header == *"\"Tavrisk $version\""* ]] || fail "$page.1 header without the version: $header"
done

# The licence, in Debian's machine-readable format, carrying LICENSE's grant.
copyright=$prefix/$datadir/doc/tavrisk/copyright
expect_eq "$(head -1 "$copyright")" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "copyright format line"
grep -q '^License: Expat$' "$copyright" || fail "copyright names no Expat (MIT) licence"
grep -q '^Copyright: 2026 Orvane$' "$copyright" || fail "copyright names no holder"
grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" || fail "copyright lacks the licence text"

# The bash completion loads from the prefix the way bash-completion finds it.
need bash bash
[ -r /usr/share/bash-completion/bash_completion ] ||
  { echo "FAIL: bash-completion is missing (./test.sh installs it)" >&2; exit 1; }
loaded=$(XDG_DATA_DIRS=$prefix/$datadir bash -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion tavrisk-cli && complete -p tavrisk-cli' 2>&1) || true
expect_eq "$loaded" "complete -F _tavrisk_cli tavrisk-cli" "bash completion loaded from the prefix"

if [ "$gui" = ON ]; then
  need desktop-file-validate desktop-file-utils
  need appstreamcli appstream
  desktop=$prefix/$datadir/applications/tavrisk.desktop
  # Errors and warnings fail; hints (suggestions such as a second category
  # beside Security) do not.
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $report"
  report=$(grep -v ': hint: ' <<<"$report" || true)
  [ -z "$report" ] || fail "desktop-file-validate: $report"

  metainfo=$prefix/$datadir/metainfo/com.example.orvane.tavrisk.metainfo.xml
  report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
  [[ $report == *"Validation was successful."* ]] || fail "appstreamcli validate --pedantic: $report"
  # The whole tree: the entry's desktop file and icon are where it says.
  report=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $report"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
fi

finish
