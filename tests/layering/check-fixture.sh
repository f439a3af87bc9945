#!/usr/bin/env bash
# The layering check itself: over a small tree that breaks every rule once beside includes each rule
# allows, it must fail and list exactly the forbidden ones (expected.txt), and it must refuse a tree
# with no rooms rather than pass it.
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CHECK="$HERE/../../scripts/check-layering.sh"

out="$(bash "$CHECK" "$HERE/fixture")"
rc=$?
if [ "$rc" -ne 1 ]; then
  echo "the check passed a tree with forbidden includes (exit $rc)"
  exit 1
fi
if ! diff -u "$HERE/expected.txt" <(printf '%s\n' "$out"); then
  echo "the check listed other includes than the forbidden ones"
  exit 1
fi

empty="$(mktemp -d)"
trap 'rm -rf "$empty"' EXIT
bash "$CHECK" "$empty" >/dev/null 2>&1
rc=$?
if [ "$rc" -ne 2 ]; then
  echo "the check accepted a tree without rooms (exit $rc)"
  exit 1
fi
echo "the check fails on every forbidden include and on nothing else"
