#!/usr/bin/env bash
# cmake/TavriskFolders.cmake on a project of two folders: both are added, in
# the order listed; with one folder's CMakeLists.txt gone the configuration
# stops with a message naming it, rather than building without the folder.
#
# check_folder_list.sh SOURCE_DIR
source "$(dirname "$0")/../packaging/test_lib.sh"
cmake=${CMAKE_COMMAND:-cmake}

project=$scratch/project
mkdir -p "$project/first" "$project/second"
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(FolderList NONE)
include("$1/cmake/TavriskFolders.cmake")
tavrisk_add_folders(first second)
CMAKE
for dir in first second; do
  echo "message(STATUS \"added $dir\")" >"$project/$dir/CMakeLists.txt"
done

# configure BUILD_DIR: the status and output of configuring the project.
configure() {
  status=0
  output=$("$cmake" -S "$project" -B "$scratch/$1" 2>&1) || status=$?
}

configure build-whole
expect_eq "$status" 0 "status with every folder's CMakeLists.txt there"
[[ $output == *"added first"*"added second"* ]] || fail "the folders were not added in order: $output"

rm "$project/second/CMakeLists.txt"
configure build-without-second
[ "$status" -ne 0 ] || fail "a listed folder without its CMakeLists.txt was skipped: $output"
[[ $output == *"second/CMakeLists.txt is missing"* ]] || fail "the message does not name the folder: $output"

finish
