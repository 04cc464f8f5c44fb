#!/usr/bin/env bash
# Reads what the test machine wrote: results.txt holds one line per check,
# "ok ROW WHAT" or "not ok ROW WHAT: DETAIL", "xfail"/"xpass" for a check
# that a known fault of the library makes fail, "note ROW ..." for what
# NetworkManager did by itself, "figure NAME SECONDS", and "end" once every
# row ran. Fails on a "not ok", on a missing "end" and on no check at all.
# Usage: check-results.sh RESULTS_DIR
set -uo pipefail
results=${1:?usage: check-results.sh RESULTS_DIR}/results.txt
if [[ ! -s $results ]]; then
  echo "realstack: the machine wrote no results; its console:" >&2
  tail -n 40 "$(dirname "$results")/../console.log" >&2
  exit 1
fi
cat "$results"
failed=0
grep -q '^not ok ' "$results" && { echo "realstack: some checks failed" >&2; failed=1; }
grep -q '^ok ' "$results" || { echo "realstack: no check passed" >&2; failed=1; }
grep -q '^xpass ' "$results" && echo "realstack: a known fault did not show; see the xpass lines" >&2
grep -qx 'end' "$results" || { echo "realstack: the rows did not all run (no end line)" >&2; failed=1; }
if [[ $failed -ne 0 ]]; then
  echo "realstack: logs in $(dirname "$results")" >&2
fi
exit $failed
