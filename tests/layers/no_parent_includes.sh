#!/usr/bin/env bash
# Fails, listing them, when a source under the given directory includes a
# file through "../".
set -euo pipefail
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]*\.\./' "$1"; then
  echo "includes that climb out of their layer's directory (above)" >&2
  exit 1
fi
echo "no include climbs out of its directory"
