# The start the tests of zoreva-scheme.exe under wine share (sourced): the program and the
# wine runner from the arguments, the shared test start (tools/testlib.sh) with its work
# folder to run in, and run.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/testlib.sh"
program=$1
wine_run=$2
cd "$work" || fail "cannot enter the work folder $work"
run() { "$wine_run" "$program" "$@"; }
