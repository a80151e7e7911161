#!/usr/bin/env bash
# Runs the plug-in in the project's host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
exec "$root/tools/wine-run.sh" "$build/tests/scripted_run.exe" "$@"
