#!/usr/bin/env bash
# A wine program run with a TMPDIR of its own: wine starts a second server on the prefix.
source "$(dirname "$0")/../../testlib.sh"
TMPDIR=$work wineserver -p
pass
