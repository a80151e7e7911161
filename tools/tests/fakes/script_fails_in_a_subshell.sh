#!/usr/bin/env bash
source "$(dirname "$0")/../../testlib.sh"
echo "$work" >>"$FAKE_STATE/script_fails_in_a_subshell.runs"
value=$(fail "the value could not be read")
pass "went on after a failed check: $value"
