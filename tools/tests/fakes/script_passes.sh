#!/usr/bin/env bash
source "$(dirname "$0")/../../testlib.sh"
[[ -d $work ]] || fail "no work folder"
pass "the check held"
