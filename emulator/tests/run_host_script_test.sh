#!/usr/bin/env bash
# tools/run-host.sh runs the host of any build folder, named relative to wherever it is
# started, in that folder's own wine prefix, with no WINEPREFIX set: a build folder of links
# to this build's products and no prefix yet gets its prefix made and the run goes through.
# tools/wine-run.sh alone finds the build folder (the one with CMakeCache.txt) above the
# program it runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/testlib.sh"
build=$(cd "${1:?build folder}" && pwd)
other=$work
end_servers() {
  for prefix in "$other"/*/wineprefix; do
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1 || true
  done
}
on_exit end_servers
for folder in build linked; do
  mkdir -p "$other/$folder/emulator"
  ln -s "$build/zoreva.dll" "$other/$folder/zoreva.dll"
  ln -s "$build/emulator/veldra.exe" "$build/emulator/VELDRA.dll" "$other/$folder/emulator/"
done
touch "$other/linked/CMakeCache.txt"

cd "$other"
output=$(env -u WINEPREFIX -u WINEDEBUG -u WINEARCH -u WINEDLLOVERRIDES \
  bash "$root/tools/run-host.sh" build --keys "Esc Esc" --settings "Z:$other/veldra.ini" 2>&1) ||
  fail "run-host.sh ended with status $?:"$'\n'"$output"
grep -q '\[plug-in\] unloaded' <<<"$output" || fail "no whole run:"$'\n'"$output"
[[ -d $other/build/wineprefix/drive_c ]] ||
  fail "the run did not use the build folder's own prefix $other/build/wineprefix"

# Into a file: a wine server that this first run starts may outlive it, holding its output.
env -u WINEPREFIX "$root/tools/wine-run.sh" "$other/linked/emulator/veldra.exe" --version \
  </dev/null >"$other/version.txt" 2>&1 || fail "wine-run.sh ended with $?"
grep -q '^veldra.exe ' "$other/version.txt" && [[ -d $other/linked/wineprefix/drive_c ]] ||
  fail "wine-run.sh did not run the program in its build folder's prefix:"$'\n'"$(cat "$other/version.txt")"
pass "run-host.sh and wine-run.sh ran the host of other build folders in their own prefixes"
