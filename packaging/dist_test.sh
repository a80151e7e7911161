#!/usr/bin/env bash
# Builds the release archive and checks it as a user would receive it: it unpacks with a
# plain unzip, its DLL is byte for byte the one this build made, every file is listed in
# SHA256SUMS and verifies, the read-me texts have CRLF line ends, and the DLL's version
# resource holds the project's version.
set -euo pipefail
build=${1:?build folder} archive=${2:?archive} version=${3:?version} dll=${4:?dll}
companion=${5:-none}
source "$(dirname "$0")/../tools/testlib.sh"

rm -f "$archive"
cmake --build "$build" --target dist >"$work/dist.log" 2>&1 || { cat "$work/dist.log" >&2; fail "make dist failed"; }
[[ -f $archive ]] || fail "no archive at $archive"
unzip -q "$archive" -d "$work/unpacked" || fail "unzip cannot read $archive"
top="$work/unpacked/zoreva-$version-win32"
[[ -d $top ]] || fail "the archive has no folder zoreva-$version-win32"

expected=(CZYTAJ.txt README.txt SHA256SUMS zoreva.dll)
[[ $companion != none ]] && expected+=("$(basename "$companion")")
mapfile -t present < <(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
mapfile -t expected < <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[[ "${present[*]}" == "${expected[*]}" ]] ||
  fail "the archive holds '${present[*]}', expected '${expected[*]}'"

cmp "$top/zoreva.dll" "$dll" || fail "the archive's zoreva.dll differs from $dll"
if [[ $companion != none ]]; then
  cmp "$top/$(basename "$companion")" "$companion" || fail "the archive's companion differs"
fi

(cd "$top" && sha256sum --strict -c SHA256SUMS) || fail "SHA256SUMS does not verify"
listed=$(tr -d '\r' <"$top/SHA256SUMS" | awk '{print $2}' | LC_ALL=C sort | tr '\n' ' ')
others=$(printf '%s\n' "${present[@]}" | grep -vx SHA256SUMS | tr '\n' ' ')
[[ $listed == "$others" ]] || fail "SHA256SUMS lists '$listed', the archive holds '$others'"

for text in CZYTAJ.txt README.txt SHA256SUMS; do
  lines=$(wc -l <"$top/$text")
  crlf=$(grep -c $'\r$' "$top/$text" || true)
  ((lines > 0 && lines == crlf)) || fail "$text: $crlf of $lines lines end in CRLF"
done
grep -q "ZOREVA $version" "$top/CZYTAJ.txt" || fail "CZYTAJ.txt does not name version $version"
grep -q "Shift-F11" "$top/README.txt" || fail "README.txt does not name the editor's key"

# The version resource as the resource compiler reads it back from the DLL.
rc=$(i686-w64-mingw32-windres -i "$top/zoreva.dll" -O rc 2>&1) || fail "windres cannot read the resources: $rc"
numbers="${version//./, }, 0"
grep -q "FILEVERSION $numbers" <<<"$rc" || fail "FILEVERSION is not $numbers:"$'\n'"$rc"
grep -q "PRODUCTVERSION $numbers" <<<"$rc" || fail "PRODUCTVERSION is not $numbers"
for value in "FileVersion\", \"$version" "ProductVersion\", \"$version" \
  "OriginalFilename\", \"zoreva.dll" "FileDescription\", \"ZOREVA"; do
  grep -qF "VALUE \"$value" <<<"$rc" || fail "the version strings lack $value:"$'\n'"$rc"
done

pass "archive: $(basename "$archive"), $(stat -c %s "$archive") bytes, ${#present[@]} files"
