#!/usr/bin/env bash
# The manual page and the bash completion of tavrisk-cli against the program's
# own --help: every command and option in both (an option added to the
# program and forgotten in either fails here), options that take a value
# completed as such; then what the completion offers on a few command lines.
#
# check_cli_docs.sh TAVRISK_CLI PACKAGING_SOURCE_DIR
source "$(dirname "$0")/test_lib.sh"
cli=$(realpath "$1") packaging=$(realpath "$2")
manpage=$packaging/man/tavrisk-cli.1.in
completion=$packaging/completion/tavrisk-cli

[ -r /usr/share/bash-completion/bash_completion ] ||
  { echo "FAIL: bash-completion is missing (./test.sh installs it)" >&2; exit 1; }

# "--name" or "--name VALUE" for each option line of a --help text.
help_options() {
  sed -nE 's/^ +(-[a-zA-Z],)?(--[a-z][a-z0-9-]*)( [A-Z]+)?( .*)?$/\2\3/p'
}
commands=$("$cli" --help | sed -n '/^Subcommands:/,$p' | sed -nE 's/^  ([a-z]+) .*/\1/p')
[ -n "$commands" ] || fail "no commands found in tavrisk-cli --help"

# What the completion knows, printed as "command option [value-kind]".
completion_table=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  echo "commands $_tavrisk_cli_commands"
  for command in "${!_tavrisk_cli_options[@]}"; do
    for option in ${_tavrisk_cli_options[$command]}; do
      echo "$command $option ${_tavrisk_cli_values[$option]-}"
    done
  done' bash "$completion")

expect_eq "$(grep '^commands ' <<<"$completion_table" | cut -d' ' -f2- | tr ' ' '\n' | sort)" \
  "$(sort <<<"$commands")" "commands in the completion"

roff() { sed 's/-/\\-/g' <<<"$1"; }
for option in --help --version; do
  grep -qF -- "$(roff "$option")" "$manpage" || fail "man page lacks $option"
done
for command in $commands; do
  grep -qF ".BI $command \" CARRIER\"" "$manpage" || fail "man page lacks the command $command"
  from_help=$("$cli" "$command" --help | help_options | sort)
  from_completion=$(awk -v c="$command" '$1 == c { print $2 }' <<<"$completion_table" | sort)
  expect_eq "$from_completion" "$(cut -d' ' -f1 <<<"$from_help")" "options of $command in the completion"
  while read -r option value; do
    grep -qF -- "$(roff "$option")" "$manpage" || fail "man page lacks $command $option"
    kind=$(awk -v c="$command" -v o="$option" '$1 == c && $2 == o { print $3 }' <<<"$completion_table")
    if [ -n "$value" ] && [ -z "$kind" ]; then
      fail "completion treats $command $option as a flag, but it takes $value"
    elif [ -z "$value" ] && [ -n "$kind" ]; then
      fail "completion expects a value after the flag $command $option"
    fi
  done <<<"$from_help"
done

# Completion on command lines, in a folder with pictures, a text and a folder.
mkdir -p "$scratch/pictures/folder"
touch "$scratch/pictures/"{a.jpg,b.GIF,c.bmp,notes.txt}
complete_line() {
  (cd "$scratch/pictures" && bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _tavrisk_cli
    [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
    bash "$completion" "$@")
}
expect_eq "$(complete_line tavrisk-cli '')" "--help --version hide info remove retrieve " "first word"
expect_eq "$(complete_line tavrisk-cli re)" "remove retrieve " "a command's start"
expect_eq "$(complete_line tavrisk-cli hide '')" "a.jpg b.GIF c.bmp folder " "the carrier: pictures and folders"
expect_eq "$(complete_line tavrisk-cli hide a.jpg --te)" "--text --text-file " "options after the carrier"
expect_eq "$(complete_line tavrisk-cli hide a.jpg '')" \
  "--file --help --legacy --lock-wait --name --password-fd --password-file --password-stdin --quiet --strong --text --text-file " \
  "options once the carrier is there"
expect_eq "$(complete_line tavrisk-cli hide a.jpg --file '')" "a.jpg b.GIF c.bmp folder notes.txt " \
  "any file after --file"
expect_eq "$(complete_line tavrisk-cli hide --text 'a.jpg' '')" "a.jpg b.GIF c.bmp folder " \
  "a text value is not the carrier"
expect_eq "$(complete_line tavrisk-cli hide a.jpg --text '')" "" "nothing to offer for a text"
expect_eq "$(complete_line tavrisk-cli retrieve a.jpg --output-dir '')" "folder " "folders after --output-dir"
expect_eq "$(complete_line tavrisk-cli info a.jpg -)" "--help --json --lock-wait --quiet " "info's options"
expect_eq "$(complete_line tavrisk-cli info a.jpg '')" "a.jpg b.GIF c.bmp folder " "info's further carriers"
expect_eq "$(complete_line tavrisk-cli retrieve a.jpg -o '')" "a.jpg b.GIF c.bmp folder notes.txt " \
  "any file after -o"
expect_eq "$(complete_line tavrisk-cli hide a.jpg --name '')" "" "nothing to offer for a name"

finish
