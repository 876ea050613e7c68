#!/usr/bin/env bash
# scripts/check-layers.sh on small trees made here: each case adds one file
# with one #include line to a tree of empty headers, and the check must pass
# or fail as the layers say; a failure names the file, the line and the
# include.
#
# check_layers_script.sh SOURCE_DIR
source "$(dirname "$0")/../packaging/test_lib.sh"
script=$1/scripts/check-layers.sh

base=$scratch/base
for header in core/a.h framework/b.h framework/testing/double.h image/c.h document/d.h document/own.h \
              dialogs/helper.h app/z.h tests/core/support.h tests/image/images.h; do
  mkdir -p "$base/$(dirname "$header")"
  : >"$base/$header"
done

# expect STATUS FILE INCLUDE_LINE: a copy of the base tree with FILE holding
# INCLUDE_LINE, checked; the check's status must be STATUS.
cases=0
expect() {
  local tree=$scratch/case$((cases += 1))
  cp -r "$base" "$tree"
  mkdir -p "$tree/$(dirname "$2")"
  printf '// a case\n%s\n' "$3" >"$tree/$2"
  status=0
  output=$(bash "$script" "$tree" 2>&1) || status=$?
  expect_eq "$status" "$1" "$2 with [$3]: $output"
}

# Down the layers, beside the includer, and names that are not the tree's.
expect 0 image/c.cpp '#include "framework/b.h"'
expect 0 app/z.cpp '#include "dialogs/helper.h"'
expect 0 dialogs/x.cpp '#include "document/d.h"'
expect 0 cli/x.cpp '#include "core/a.h"'
expect 0 document/x.cpp '#include "own.h"'
expect 0 document/x.cpp '#include "x.moc"'
expect 0 core/x.cpp '#include <vector>'
expect 0 tests/image/t.cpp '#include "framework/testing/double.h"'
expect 0 tests/reliability/t.cpp '#include "support.h"'
expect 0 build/app/x.cpp '#include "app/z.h"'
# Up the layers, sideways, into test doubles, and from a folder of no layer.
expect 1 core/x.cpp '#include "framework/b.h"'
expect 1 document/x.cpp '#include "dialogs/helper.h"'
expect 1 dialogs/x.cpp '#include "app/z.h"'
expect 1 image/x.cpp '#include "document/d.h"'
expect 1 cli/x.cpp '#include "framework/b.h"'
expect 1 fuzz/x.cpp '#include "image/c.h"'
expect 1 framework/x.cpp '#include "framework/testing/double.h"'
expect 1 tests/image/t.cpp '#include "document/d.h"'
expect 1 tests/core/t.cpp '#include "tests/image/images.h"'
expect 1 document/x.cpp '#include "helper.h"'
expect 1 core/x.cpp '#include <framework/b.h>'
expect 1 core/x.cpp '  #  include "framework/b.h"'
expect 1 plugins/p.cpp '#include "core/a.h"'

# What a failure says.
expect 1 document/wrong.cpp '#include "dialogs/helper.h"'
[[ $output == *"document/wrong.cpp:2: includes dialogs/helper.h from dialogs/, which document/ may not"* ]] ||
  fail "the failure does not name file, line and include: $output"

finish
