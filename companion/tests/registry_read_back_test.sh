#!/usr/bin/env bash
# The console's and the terminal session's registry exports that the companion writes,
# imported by the registry editor (wine's regedit /S) and read back with reg query: the
# colours there must be the ones the companion reads from the same file, also when a value
# is given twice. The files are imported under a key of the test's own (deleted at the end),
# so the prefix's console keeps its colours. The export also passes through standard input
# and output unchanged.
fixtures=$(cd "$(dirname "$0")/../../scheme/tests/fixtures" && pwd)
source "$(dirname "$0")/wine_program.sh" "$@"
test_key="HKEY_CURRENT_USER\\Software\\ZorevaReadBack$$"

# The export with its key moved under the test's key, and extra value lines appended.
moved() { # IN OUT [EXTRA_LINES]
  python3 - "$1" "$2" "$test_key" "${3:-}" <<'PYTHON' || fail "could not rewrite $1"
import sys
text = open(sys.argv[1], "rb").read().decode("utf-16")
lines = text.split("\r\n")
for i, line in enumerate(lines):
    if line.startswith("[HKEY_CURRENT_USER\\"):
        lines[i] = "[" + sys.argv[3] + "\\" + line[len("[HKEY_CURRENT_USER\\"):]
        key = i
extra = [l for l in sys.argv[4].split("\n") if l]
lines[key + 1:key + 1] = []
while lines and lines[-1] == "":
    lines.pop()
lines += extra + ["", ""]
open(sys.argv[2], "wb").write("\r\n".join(lines).encode("utf-16"))
PYTHON
}

# What reg query shows in the key, as "name=value" lines in lower case.
queried() { # KEY
  "$wine_run" reg query "$1" 2>"$work/reg.log" | tr -d '\r' |
    awk 'NF >= 3 && $2 ~ /^REG_/ { print tolower($1) "=" $3 }' | sort
}

# The companion's reading of a file as the same "name=value" lines.
ours() { # FILE FORMAT
  run convert "$1" --from "$2" --to kitty -o - 2>"$work/ours.log" >"$work/ours.conf" ||
    fail "the companion did not read $1: $(cat "$work/ours.log")"
  python3 - "$work/ours.conf" "$2" <<'PYTHON'
import sys
colours = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 2 and parts[0].startswith("color"):
        colours[int(parts[0][5:])] = parts[1][1:]
host_of_ansi = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
out = []
for ansi, hex_ in colours.items():
    r, g, b = (int(hex_[i:i + 2], 16) for i in (0, 2, 4))
    if sys.argv[2] == "console-reg":
        out.append("colortable%02d=0x%x" % (host_of_ansi[ansi], b << 16 | g << 8 | r))
    else:
        out.append("colour%d=%d,%d,%d" % (6 + (ansi % 8) * 2 + ansi // 8, r, g, b))
print("\n".join(sorted(out)))
PYTHON
}

check() { # FILE FORMAT KEY_UNDER_TEST_KEY
  "$wine_run" regedit /S "$1" >/dev/null 2>&1 || fail "regedit refused $1"
  local theirs mine
  theirs=$(queried "$test_key\\$3" | grep -E '^colou?r(table)?[0-9]+=' |
    grep -vE '^colour[0-5]=') || fail "reg query found nothing: $(cat "$work/reg.log")"
  mine=$(ours "$1" "$2")
  [[ -n $theirs && $theirs == "$mine" ]] || fail "the registry holds for $1
$theirs
the companion reads
$mine"
}

run convert "$fixtures/windows-terminal/reference.json" --to console-reg -o written-console.reg ||
  fail "convert to console-reg failed"
# Through standard input and output, in binary on Windows: the UTF-16 export comes out
# byte for byte as the file.
run convert - --from console-reg --to console-reg -o - <written-console.reg >piped-console.reg ||
  fail "convert - -o - failed"
cmp -s written-console.reg piped-console.reg || fail "the export through - is not byte for byte the file"
moved written-console.reg console.reg
check console.reg console-reg Console
moved written-console.reg console-twice.reg $'"ColorTable04"=dword:000000ff\n"colortable04"=dword:0000ff00'
check console-twice.reg console-reg Console

run convert "$fixtures/windows-terminal/reference.json" --to putty -o written-putty.reg ||
  fail "convert to putty failed"
moved written-putty.reg putty.reg
check putty.reg putty 'Software\SimonTatham\PuTTY\Sessions\Reference'
moved written-putty.reg putty-twice.reg $'"Colour8"="255,0,0"\n"Colour8"="0,255,0"'
check putty-twice.reg putty 'Software\SimonTatham\PuTTY\Sessions\Reference'

"$wine_run" reg delete "$test_key" /f >/dev/null 2>&1 || fail "the test's key could not be deleted"
pass "regedit imports the console and session exports as the companion reads them"
