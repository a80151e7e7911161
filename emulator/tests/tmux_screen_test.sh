#!/usr/bin/env bash
# Drives the real veldra.exe in a real terminal through tmux and checks the captured screen:
# the editor's title in UTF-8 and the changed colour's 24-bit escape after a few keys.
source "$(dirname "$0")/tmux_host.sh"

start_in_editor
keys Down && wait_for "BLUE"
keys F3 F3 F3                    # blue 0x0000AA gets red 3
wait_for_escape "48;2;3;0;170"
keys F12
keys Escape
wait_until saved "Kolor1=44695555" || fail "the colour was not saved"
pass "title in UTF-8, 24-bit escape of the changed colour, colour saved at stop"
