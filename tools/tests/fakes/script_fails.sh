#!/usr/bin/env bash
source "$(dirname "$0")/../../testlib.sh"
echo "$work" >>"$FAKE_STATE/script_fails.runs"
[[ 1 == 2 ]] || fail "expected 1, got 2"
pass
