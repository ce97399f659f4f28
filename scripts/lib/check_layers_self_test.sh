#!/usr/bin/env bash
# scripts/check-layers --self-test: the check run on a small tree of its own,
# once sound and once with an edge that reaches up in each form it must see:
# a relative include, an angle-bracket include, an include from tools/, and a
# call whose declaration sits low but whose definition sits in the shell.
# Passes when the sound tree passes and each planted fault is named.
set -uo pipefail
check=$1
cxx=${CXX_MINGW:-i686-w64-mingw32-g++-win32}
command -v "$cxx" >/dev/null || cxx=i686-w64-mingw32-g++
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
say() { printf '[layers self-test] %s\n' "$*"; }

plant() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "$2" >"$tree/$1"; }
plant ground/shared.h '#pragma once
int sharedAnswer();'
plant ground/shared.cpp '#include "ground/shared.h"
int sharedAnswer() { return 1; }'
plant content/loader/loader.cpp '#include "ground/shared.h"
int load() { return sharedAnswer(); }'
plant plugin/entry.h '#pragma once
int entryAnswer();'
plant plugin/entry.cpp '#include "plugin/entry.h"
#include "ground/shared.h"
int entryAnswer() { return sharedAnswer() + 1; }'
plant tools/probe/probe.cpp '#include "ground/shared.h"
#include "helper.h"
int probe() { return sharedAnswer(); }'
plant tools/probe/helper.h '#pragma once'

objects="$tree/objects"
compile() {
  local src
  for src in ground/shared.cpp content/loader/loader.cpp plugin/entry.cpp "$@"; do
    mkdir -p "$objects/CMakeFiles/t.dir/$(dirname "$src")"
    "$cxx" -I"$tree" -c "$tree/$src" -o "$objects/CMakeFiles/t.dir/$src.obj" || return 1
  done
}

expect() { # what the run must say ("" for a pass), then the check's arguments
  local want=$1 out rc; shift
  out=$(LAYERS_ROOT="$tree" bash "$check" "$@" 2>&1); rc=$?
  if [ -z "$want" ]; then
    [ "$rc" = 0 ] || { say "FAILED: the sound tree was refused: $out"; failures=$((failures + 1)); }
  elif [ "$rc" = 0 ] || ! grep -qF -- "$want" <<<"$out"; then
    say "FAILED: expected a fault naming '$want', got (exit $rc): $out"; failures=$((failures + 1))
  fi
}

compile || { say "FAILED: the tree's objects do not build"; exit 1; }
expect "" --objects "$objects"

# Each planted fault alone, then taken back.
for planted in \
  'content/loader/up.cpp|#include "../../plugin/entry.h"|content/loader/up.cpp includes ../../plugin/entry.h (plugin/entry.h)' \
  'ground/angle.cpp|#include <plugin/entry.h>|ground/angle.cpp includes plugin/entry.h' \
  'tools/probe/shell.cpp|#include "plugin/entry.h"|tools/probe/shell.cpp includes plugin/entry.h' \
  'content/search/stray.cpp|#include "tests/fixture.h"|content/search/stray.cpp includes tests/fixture.h'; do
  IFS='|' read -r file line want <<<"$planted"
  plant tests/fixture.h '#pragma once'
  plant "$file" "$line"
  expect "$want"
  rm -f "$tree/$file" "$tree/tests/fixture.h"
done

# A call up that no include shows: the declaration is in ground/, the
# definition in plugin/.
plant ground/low.h '#pragma once
int entryAnswer(); // defined by the entry'
plant display/draw.cpp '#include "ground/low.h"
int draw() { return entryAnswer(); }'
compile display/draw.cpp || { say "FAILED: the planted call does not build"; exit 1; }
expect "display/draw.cpp calls up into plugin/entry.cpp for entryAnswer()" --objects "$objects"
expect "" # the includes alone are sound

if [ "$failures" = 0 ]; then say "ok"; else exit 1; fi
