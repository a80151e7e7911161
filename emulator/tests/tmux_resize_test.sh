#!/usr/bin/env bash
# Size changes of the terminal: below 80x25 the host shows one line asking for a larger
# window instead of a screen that wraps, and takes no key; as soon as the window is large
# enough again, and after every other change of its size, the whole screen is back without
# a key.
source "$(dirname "$0")/tmux_host.sh"

resize() { tmux resize-window -t 0 -x "$1" -y "$2"; }

# A key pressed while the screen cannot be seen does nothing: Shift-F11 on the notice line
# opens no editor unseen (the key and the size change arrive in this order, so the screen
# drawn after the change shows what the key did).
start_on_main_screen
resize 70 20
wait_for "VELDRA: make the window at least 80x25 (it is 70x20)"
keys S-F11
resize 100 30
wait_for "Esc quit"
shows "Modyfikacja" && fail "a key pressed below 80x25 opened the editor unseen"

keys S-F11
wait_for "Modyfikacja kolorów"
for size in "79 30" "100 24" "60 10"; do
  resize $size
  wait_for "VELDRA: make the window at least 80x25 (it is ${size/ /x})"
  shows "Modyfikacja" && fail "at ${size/ /x} the screen is still drawn"
done
resize 80 25
wait_for "Modyfikacja kolorów"
wait_for "Esc quit"
shows "make the window" && fail "the notice stayed at 80x25"
tmux send-keys -t 0 -R ''  # the terminal forgets what it showed: a blank screen
shows "Esc quit" && fail "the terminal was not cleared"
resize 120 40
wait_for "Modyfikacja kolorów"
wait_for "Esc quit"
keys F12 Escape
wait_until ended || fail "the host did not quit after the size changes"
pass "below 80x25 one line asks for a larger window; every size change repaints"
