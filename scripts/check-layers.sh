#!/usr/bin/env bash
# Checks that every #include of the project's C++ sources goes down the
# layers, never up nor sideways:
#
#   core <- framework <- image <- document <- dialogs <- app
#
# with cli, bench and fuzz beside them over core alone, and the GUI's
# benchmark (bench/gui) over the document and the benchmark's files. A layer's test
# doubles (X/testing) may include what X may, X itself and the doubles of the
# layers below; a test folder (tests/X) may include the same plus the test
# support of tests/X and of the folders below. Products never include test
# doubles. Every include that crosses the wrong way is printed and the check
# fails; so does a C++ file in a folder the map below does not know, so that
# a new folder gets its place in the layers first.
#
# An include is found by its path from the tree's root ("document/x.h"), or,
# without a folder, as a file beside the includer, else as the file of that
# name elsewhere in the tree; an include that names no file of the tree
# (Qt, the standard library, generated headers) is not ours to check.
#
# check-layers.sh [ROOT]   (default: the tree this script belongs to)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# What each product folder may include besides itself.
declare -A below=(
  [core]=""
  [framework]="core"
  [image]="framework core"
  [document]="image framework core"
  [dialogs]="document image framework core"
  [app]="dialogs document image framework core"
  [cli]="core"
  [bench]="core"
  [bench/gui]="bench document image framework core"
  [fuzz]="core"
)
# Test folders named otherwise than the folder they test.
declare -A tests_of=(
  [tests/reliability]=core
  [tests/packaging]=app
)

declare -A may  # folder -> the folders it may include, itself among them
for layer in "${!below[@]}"; do
  may[$layer]="$layer ${below[$layer]}"
  doubles="" support=""
  for lower in $layer ${below[$layer]}; do
    doubles+=" $lower/testing"
    support+=" tests/$lower"
  done
  may[$layer/testing]="${may[$layer]}$doubles"
  may[tests/$layer]="${may[$layer]}$doubles$support"
done
for folder in "${!tests_of[@]}"; do
  may[$folder]="$folder ${may[tests/${tests_of[$folder]}]}"
done

# folder_of PATH: the deepest folder of the map that holds PATH, or nothing.
folder_of() {
  local dir=$1
  while [[ $dir == */* ]]; do
    dir=${dir%/*}
    if [ -n "${may[$dir]+set}" ]; then
      echo "$dir"
      return
    fi
  done
}

cd "$root"
mapfile -t sources < <(find . -mindepth 1 \( -name '.*' -o -path './build*' \) -prune -o \
  -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) -print |
  sed 's|^\./||' | sort)

declare -A known_file        # path -> 1
declare -A files_named       # base name -> the paths of that name
for path in "${sources[@]}"; do
  known_file[$path]=1
  files_named[${path##*/}]+=" $path"
done

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">]'
problems=0
report() {
  echo "$*" >&2
  problems=$((problems + 1))
}
# existing FOLDER...: those of the folders that are in the tree, with a slash.
existing() {
  local folder
  for folder; do
    [ -d "$folder" ] && printf '%s/ ' "$folder"
  done | sed 's/ $//'
}

for path in "${sources[@]}"; do
  from=$(folder_of "$path")
  if [ -z "$from" ]; then
    report "$path: its folder has no place in the layers (add it to scripts/check-layers.sh)"
    continue
  fi
  while IFS=: read -r line text; do
    [[ $text =~ $include_pattern ]] || continue
    included=${BASH_REMATCH[1]}
    if [[ $included == */* ]]; then
      [ -n "${known_file[$included]+set}" ] || continue
      targets=$included
    elif [ -n "${known_file[${path%/*}/$included]+set}" ]; then
      continue
    else
      targets=${files_named[$included]:-}
      [ -n "$targets" ] || continue
    fi
    allowed="" to=""
    for target in $targets; do
      to=$(folder_of "$target")
      [[ " ${may[$from]} " == *" $to "* ]] && allowed=yes
    done
    [ -n "$allowed" ] || report "$path:$line: includes $included from $to/, which $from/ may not" \
      "(it may include $(existing ${may[$from]}))"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$path" || true)
done

if [ "$problems" -ne 0 ]; then
  echo "check-layers: $problems include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include goes down the layers"
