#!/usr/bin/env bash
# What the companion writes for the desktop terminals, read back by the programs themselves
# where Debian ships them: Terminator's own configuration loader, dconf (the store GNOME
# Terminal keeps its profiles in) on a private session bus, foot's configuration check, and
# Python's plistlib for the Mac terminal's property list and the archived colours in it.
# Each read is compared with the scheme written: the 16 colours, the role colours, the name.
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/testlib.sh"
reference=$here/../../scheme/tests/fixtures/gnome-terminal/reference.dconf
ansi=(101112 c0392b 27ae60 d4ac0d 2e86c1 8e44ad 17a589 bdc3c7
  566573 e74c3c 58d68d f7dc6f 5dade2 bb8fce 48c9b0 fdfefe)
python=/usr/bin/python3  # Debian's own, with the terminal's Python modules

write() { # FORMAT FILE
  "$program" convert "$reference" --to "$1" -o "$2" 2>"$work/convert.log" ||
    fail "convert --to $1: $(cat "$work/convert.log")"
}

# Terminator: its configuration loader and validator on the written file as its config.
mkdir -p "$work/xdg/terminator"
write terminator "$work/xdg/terminator/config"
terminator_read=$(XDG_CONFIG_HOME=$work/xdg "$python" - 2>"$work/terminator.log" <<'PYTHON'
from terminatorlib.config import Config
config = Config()
config.set_profile("Reference")
print(" ".join(config[key] for key in ("palette", "background_color", "foreground_color",
                                        "cursor_bg_color", "cursor_fg_color")),
      config["cursor_color_default"], config["use_theme_colors"])
PYTHON
) || fail "Terminator's configuration loader failed: $(cat "$work/terminator.log")"
grep -qi "invalid\|not valid\|error" "$work/terminator.log" &&
  fail "Terminator's configuration loader complains: $(cat "$work/terminator.log")"
palette=$(printf '#%s:' "${ansi[@]}")
expected="${palette%:} #101112 #bdc3c7 #f7dc6f #101112 False False"
[[ $terminator_read == "$expected" ]] ||
  fail "Terminator reads \"$terminator_read\", not \"$expected\""

# GNOME Terminal: dconf load into a private store, then dconf read of every key written.
write gnome-terminal "$work/gnome.dconf"
mkdir -p "$work/dconf-home" "$work/run" && chmod 700 "$work/run"
profile=/org/gnome/terminal/legacy/profiles:/:b1dcc9dd-5262-4d8d-a863-c897e6d979b9/
gnome_read=$(HOME=$work/dconf-home XDG_CONFIG_HOME=$work/dconf-home XDG_RUNTIME_DIR=$work/run \
  dbus-run-session -- bash -c '
    dconf load "$1" <"$2" || exit 1
    for key in palette background-color foreground-color cursor-background-color \
      cursor-foreground-color highlight-background-color highlight-foreground-color \
      visible-name use-theme-colors; do
      printf "%s=%s\n" "$key" "$(dconf read "$1$key")"
    done' _ "$profile" "$work/gnome.dconf" 2>"$work/dconf.log") ||
  fail "dconf load refused the profile: $(cat "$work/dconf.log")"
palette=$(printf "'#%s', " "${ansi[@]}")
expected="palette=[${palette%, }]
background-color='#101112'
foreground-color='#bdc3c7'
cursor-background-color='#f7dc6f'
cursor-foreground-color='#101112'
highlight-background-color='#566573'
highlight-foreground-color='#fdfefe'
visible-name='Reference'
use-theme-colors=false"
[[ $gnome_read == "$expected" ]] || fail "dconf reads back:
$gnome_read
instead of:
$expected"

# foot: its own check of the written configuration (foot reports no colours, so the check
# is that it takes every line); a file it must refuse proves the check can fail.
write foot "$work/foot.ini"
foot --check-config -c "$work/foot.ini" >"$work/foot.log" 2>&1 ||
  fail "foot --check-config refuses what was written: $(grep -v ' info: ' "$work/foot.log")"
printf '[colors]\nregular0=#101112\n' >"$work/refused.ini"
foot --check-config -c "$work/refused.ini" >/dev/null 2>&1 &&
  fail "foot --check-config took a colour with a \"#\": the check proves nothing"

# The Mac terminal: plistlib reads the property list and each archive inside it.
write terminal-app "$work/reference.terminal"
mac_read=$("$python" - "$work/reference.terminal" 2>&1 <<'PYTHON'
import plistlib, sys
settings = plistlib.load(open(sys.argv[1], "rb"))
names = ["Black", "Red", "Green", "Yellow", "Blue", "Magenta", "Cyan", "White"]
keys = ["ANSI%s%sColor" % ("Bright" if i >= 8 else "", names[i % 8]) for i in range(16)]
keys += ["BackgroundColor", "TextColor", "CursorColor", "SelectionColor"]
out = []
for key in keys:
    archive = plistlib.loads(settings[key])
    objects = archive["$objects"]
    colour = objects[archive["$top"]["root"].data]
    assert objects[colour["$class"].data]["$classname"] == "NSColor"
    assert objects[colour["NSCustomColorSpace"].data]["NSID"] == 7  # sRGB
    parts = [float(p) for p in colour["NSComponents"].split()]
    out.append("".join("%02x" % round(p * 255) for p in parts[:3]))
print(" ".join(out), settings["name"], settings["type"])
PYTHON
) || fail "plistlib could not read the settings written: $mac_read"
expected="${ansi[*]} 101112 bdc3c7 f7dc6f 566573 Reference Window Settings"
[[ $mac_read == "$expected" ]] || fail "plistlib reads \"$mac_read\", not \"$expected\""

pass "Terminator, dconf, foot and plistlib read back what was written"
