#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it.
cd "$(dirname "$0")/.." || exit 1
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
((${#files[@]})) || exit 0
clang-format --dry-run --Werror "${files[@]}"
