#!/usr/bin/env bash
# Starts the host program veldra.exe in this terminal with the plug-in loaded. Its screen
# goes through a pipe: wine's console would repaint the 24-bit colour escapes in 16 colours.
# Extra arguments go to veldra.exe (e.g. --date "Jan 01 2020", --refuse "", --keys "...").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
"$root/tools/wine-run.sh" "$build/emulator/veldra.exe" "$@" | cat
