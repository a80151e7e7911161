#!/usr/bin/env bash
# zoreva-scheme show in a real terminal (tmux): 24-bit swatches, and none with NO_COLOR.
set -uo pipefail
source "$(dirname "$0")/../../tools/testlib.sh"
program=$1
session=zoreva-show
colours=(101112 c0392b 27ae60 d4ac0d 2e86c1 8e44ad 17a589 bdc3c7
  566573 e74c3c 58d68d f7dc6f 5dade2 bb8fce 48c9b0 fdfefe)
for i in "${!colours[@]}"; do echo "color$i #${colours[$i]}"; done >"$work/reference.conf"

# Runs show in a fresh terminal and answers the screen with its colours.
screen() {
  tmux kill-session -t "$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 80 -y 30 \
    "env $1 '$program' show '$work/reference.conf'; echo shown; sleep 30"
  for _ in $(seq 50); do
    tmux capture-pane -p -t "$session" | grep -q '^shown' && break
    sleep 0.1
  done
  tmux capture-pane -e -p -t "$session"
}

coloured=$(screen "-u NO_COLOR TERM=xterm-256color COLORTERM=truecolor")
grep -q '48;2;46;134;193m' <<<"$coloured" || fail "no 24-bit swatch for blue: $coloured"
grep -q 'light blue' <<<"$coloured" || fail "no names on the screen: $coloured"
plain=$(screen "NO_COLOR=1")
grep -q '#2e86c1' <<<"$plain" || fail "no colours listed with NO_COLOR: $plain"
grep -q '48;2;' <<<"$plain" && fail "swatches despite NO_COLOR: $plain"
pass
