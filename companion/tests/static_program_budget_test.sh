#!/usr/bin/env bash
# The budget of the native zoreva-scheme's link: one static program that needs no shared
# library and no loader, started by the ordinary crtbegin.o (no unwind tables registered
# for sorting at the first exception; the --eh-frame-hdr table finds frames instead), and
# under 4 MB stripped. Prints the size and what the program needs.
#   static_program_budget_test.sh PROGRAM
source "$(dirname "$0")/../../tools/testlib.sh"
program=$1
limit=$((4 * 1024 * 1024))

[[ -x $program ]] || fail "$program is not there"
needed=$(readelf -dW "$program" | awk '/\(NEEDED\)/ {print $NF}' | tr -d '[]' | paste -sd ' ')
interpreter=$(readelf -lW "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
echo "shared libraries needed: ${needed:-none}"
echo "program interpreter: ${interpreter:-none}"
[[ -z $needed && -z $interpreter ]] || fail "the program is no longer linked statically"

readelf -lW "$program" | grep -q ' GNU_EH_FRAME ' || fail "the program has no --eh-frame-hdr table"
nm "$program" | grep -q ' __EH_FRAME_BEGIN__$' &&
  fail "the program starts with crtbeginT.o, which registers its unwind tables"
echo "start files: crtbegin.o, unwind tables found through the eh_frame_hdr table"

strip -o "$work/stripped" "$program" || fail "strip failed"
size=$(stat -c %s "$work/stripped")
echo "stripped size: $size bytes (budget: under $limit)"
((size < limit)) || fail "the stripped program is $size bytes, over the budget of $limit"
pass
