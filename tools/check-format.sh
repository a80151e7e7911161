#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it.
source "$(dirname "$0")/testlib.sh"
cd "$(dirname "$0")/.." || fail "cannot enter the source tree"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
if ((${#files[@]})) && ! clang-format --dry-run --Werror "${files[@]}"; then
  fail "these sources differ from .clang-format; make format changes them"
fi
pass
