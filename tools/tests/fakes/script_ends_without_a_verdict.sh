#!/usr/bin/env bash
source "$(dirname "$0")/../../testlib.sh"
echo "the machinery broke before the check"
exit 1
