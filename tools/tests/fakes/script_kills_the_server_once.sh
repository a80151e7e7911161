#!/usr/bin/env bash
# On its first run, the wine server dies under it, as in a crash, and it ends without its
# verdict; on the second it passes.
source "$(dirname "$0")/../../testlib.sh"
if [[ ! -e $FAKE_STATE/script_killed_the_server ]]; then
  touch "$FAKE_STATE/script_killed_the_server"
  for pid_file in "$WINEPREFIX"/servers/*.pid; do kill -9 "$(cat "$pid_file")"; done
  echo "wine client: the server went away"
  exit 1
fi
pass
