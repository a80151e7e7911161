#!/usr/bin/env bash
# The gallery of a folder in Debian's chromium (companion/tests/browser): its cards, sorting,
# filtering, search, a card's colours and the copy button's command; then the copied command,
# run, applies that scheme, preview shows it and undo takes it back. Prints the time to the
# first painted cards.
#   gallery_in_browser_test.sh PROGRAM BUILD_FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/testlib.sh"
program=$1 build=$2

command -v chromium >/dev/null || fail "chromium is not installed (tools/setup.sh installs it)"
command -v npm >/dev/null || fail "npm is not installed (tools/setup.sh installs it)"
# The driver's packages, from the lock file, in the build folder; again when the lock changes.
driver=$build/gallery-browser-test
if ! cmp -s "$here/browser/package-lock.json" "$driver/package-lock.json" 2>/dev/null ||
  [[ ! -d $driver/node_modules/puppeteer-core ]]; then
  rm -rf "$driver" && mkdir -p "$driver"
  cp "$here/browser/package.json" "$here/browser/package-lock.json" "$driver/"
  (cd "$driver" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || fail "npm ci failed"
fi
cp "$here/browser/gallery_browser_test.js" "$driver/"

# Three schemes (one dark, one light, one in a folder below), a file that does not read, a
# file of no scheme format and a hidden folder, which are passed over.
schemes=$work/schemes
mkdir -p "$schemes/more" "$schemes/.hidden"
kitty() {
  local i=0
  for colour in "$@"; do echo "color$i $colour" && i=$((i + 1)); done
}
kitty '#000000' '#c0392b' '#27ae60' '#d4ac0d' '#2e86c1' '#8e44ad' '#17a589' '#bdc3c7' \
  '#566573' '#e74c3c' '#58d68d' '#f7dc6f' '#5dade2' '#bb8fce' '#48c9b0' '#fdfefe' \
  >"$schemes/alpha-dark.conf"
kitty '#f0f0f0' '#a31515' '#1e7b34' '#7a5c00' '#0b4f9c' '#7b2d8b' '#0e6b6b' '#3c3c3c' \
  '#8a8a8a' '#d03030' '#2fa04a' '#a07a00' '#2f6fd6' '#a040b0' '#188f8f' '#101010' \
  >"$schemes/Beta Light.conf"
cat >"$schemes/more/gamma.json" <<'EOF'
{"name": "gamma", "background": "#1a1410", "foreground": "#e8d8c0", "black": "#303030", "red": "#f07178", "green": "#c3e88d", "yellow": "#ffcb6b",
 "blue": "#3b4b8a", "purple": "#c792ea", "cyan": "#3a7a7a", "white": "#d0d0d0",
 "brightBlack": "#606060", "brightRed": "#ff8b92", "brightGreen": "#ddffa7",
 "brightYellow": "#ffe585", "brightBlue": "#9cc4ff", "brightPurple": "#e1acff",
 "brightCyan": "#a3f7ff", "brightWhite": "#ffffff"}
EOF
echo '{"name": "broken", "black": ' >"$schemes/broken.json"
echo 'not a scheme' >"$schemes/notes.txt"
cp "$schemes/alpha-dark.conf" "$schemes/.hidden/delta.conf"
settings=$work/veldra.ini
: >"$settings"

"$program" gallery "$schemes" -o "$work/gallery.html" --settings "$settings" 2>"$work/err" ||
  fail "gallery failed: $(cat "$work/err")"
grep -q 'broken.json' "$work/err" || fail "the file that does not read is not named: $(cat "$work/err")"

# What the page must show, from the program's own show and check of the same files.
python3 - "$program" "$schemes" "$settings" >"$work/expected.json" <<'EOF' || fail "no expectations"
import json, os, shlex, subprocess, sys
program, schemes, settings = sys.argv[1:]
files = {"alpha-dark": "alpha-dark.conf", "Beta Light": "Beta Light.conf", "gamma": "more/gamma.json"}
def run(*words):
    done = subprocess.run([program, *words], capture_output=True, text=True)
    return json.loads(done.stdout)
expected = {"names": sorted(files, key=str.casefold), "light": ["Beta Light"],
            "byLightness": ["alpha-dark", "gamma", "Beta Light"], "colours": {}, "commands": {},
            "itself": {"gamma": {"background": "#1a1410"}}}
readability = {}
for name, file in files.items():
    path = os.path.join(schemes, file)
    expected["colours"][name] = [c["hex"] for c in run("show", path, "--json")["colours"]]
    short = [p["threshold"] - p["wcag"] for p in run("check", path, "--json")["pairs"]
             if p["judged"] and not p["passes"]]
    readability[name] = (len(short), round(max(short, default=0), 2), name.casefold())
    expected["commands"][name] = "zoreva-scheme apply " + shlex.quote(path) + " --settings " + shlex.quote(settings)
expected["itself"]["gamma"]["command"] = expected["commands"]["gamma"].replace(" --settings", " --roles --settings")
expected["byReadability"] = sorted(files, key=readability.get)
print(json.dumps(expected))
EOF

# 600 schemes from seeded random colours, for the time to the first painted cards.
mkdir -p "$work/many"
python3 - "$work/many" <<'EOF'
import random, sys
random.seed(20261218)
for i in range(600):
    with open(f"{sys.argv[1]}/scheme-{i:03}.conf", "w") as file:
        for n in range(16):
            file.write(f"color{n} #{random.randrange(1 << 24):06x}\n")
EOF
"$program" gallery "$work/many" -o "$work/many.html" || fail "the gallery of 600 schemes failed"

(cd "$driver" && node gallery_browser_test.js "$work/gallery.html" "$work/expected.json" \
  "$build/gallery.png" "$work/copied.txt" "$work/many.html") || fail "the page failed in chromium"

# The copied command applies the scheme it was copied from.
copied=$(cat "$work/copied.txt")
eval "\"\$program\"${copied#zoreva-scheme}" >/dev/null || fail "the copied command failed: $copied"
diff <("$program" show --settings "$settings") <("$program" show "$schemes/more/gamma.json") >&2 ||
  fail "the copied command did not apply gamma's colours"
# preview shows the host in them: gamma's blue is the desktop's. And undo takes them back:
# the empty file had no colours, so none are left and the host's own blue is back.
desktop_blue() {
  "$program" preview --settings "$settings" --svg "$work/$1.svg" >/dev/null 2>&1 ||
    fail "preview of the settings failed ($1)"
  grep -qi "fill=\"$2\"" "$work/$1.svg"
}
desktop_blue applied '#3b4b8a' || fail "preview does not show gamma's blue desktop"
"$program" undo --settings "$settings" >/dev/null || fail "undo after the copied command failed"
[[ $(cat "$settings") == "[ZorOruru]"$'\r' ]] || fail "undo left $(cat "$settings")"
desktop_blue undone '#0000aa' && ! grep -qi 'fill="#3b4b8a"' "$work/undone.svg" ||
  fail "after undo the preview does not show the host's own blue"
pass
