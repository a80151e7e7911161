#!/usr/bin/env bash
# Every key docs/host.md names, as the escape sequences terminals send for it, reaches the
# host as its PC BIOS key: the host's key line names the key it read last. The last of them,
# Shift-F11, opens the editor; then two Esc keys that arrive together count as two: the first
# closes the editor, the second quits.
source "$(dirname "$0")/tmux_host.sh"

# What tmux is told to send (a tmux key name, or hex: the bytes themselves), and the key.
sequences=(
  "Home Home" "hex:1b5b317e Home" "hex:1b5b377e Home" "hex:1b5b48 Home" "hex:1b4f48 Home"
  "End End" "hex:1b5b347e End" "hex:1b5b387e End" "hex:1b5b46 End" "hex:1b4f46 End"
  "Up Up" "Down Down" "hex:1b4f41 Up" "hex:1b4f42 Down" "Left Left" "Right Right"
  "PPage PgUp" "NPage PgDn" "Tab Tab" "BTab S-Tab" "BSpace BSpace" "Enter Enter"
  "F2 F2" "F3 F3" "F4 F4" "F5 F5" "F6 F6" "F7 F7" "F8 F8" "F9 F9" "F10 F10" "F11 F11"
  "F12 F12" "hex:1b4f51 F2" "hex:1b5b31327e F2" "hex:1b5b31357e F5" "hex:1b5b32347e F12"
  "hex:1b5b313b3251 S-F2" "hex:1b5b32343b357e C-F12" "hex:1b5b31353b337e A-F5"
  "0 0" "7 7" "- Minus" "k k" "hex:c5bc 0x00A7"
  "S-F11 S-F11"  # last: it opens the editor
)

key_line_names() { plain_screen | sed -n 25p | grep -qE -- "key $1( |\$)"; }

start_on_main_screen
failures=0
for entry in "${sequences[@]}"; do
  sent=${entry% *} expected=${entry##* }
  # A key between makes every row change the key line, even a repeated name.
  if [[ $expected == x ]]; then keys y && wait_for "key y"; else keys x && wait_for "key x"; fi
  if [[ $sent == hex:* ]]; then
    hex=${sent#hex:}
    keys -H $(sed 's/../& /g' <<<"$hex")
  else
    keys "$sent"
  fi
  if ! wait_until key_line_names "$expected"; then
    echo "FAIL: '$sent' did not arrive as $expected; the key line reads:" >&2
    plain_screen | sed -n 25p >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || fail "$failures of ${#sequences[@]} sequences arrived as other keys"

wait_for "Modyfikacja kolorów"
keys -H 1b 1b  # both Esc keys in one write
wait_until ended || fail "two Esc keys together did not close the editor and quit"
[[ $(cat "$work/status") == 0 ]] || fail "the host ended with status $(cat "$work/status")"
pass "${#sequences[@]} key sequences arrive as their keys; Esc Esc closes and quits"
