#!/usr/bin/env bash
# Starts an orvanta-server binary on a free loopback port with a fresh database, checks that it reads its
# data, listens and answers one request, then stops it. Used on builds with sanitizers, where a fault in
# start-up aborts the process.
set -euo pipefail
server="${1:?usage: server-smoke.sh PATH-TO-orvanta-server}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$server" --port 0 --db "$work/smoke.db" --data "$ROOT/data" --seed 1 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q '^listening on ' "$work/out" 2>/dev/null && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "server-smoke: $server stopped during start-up:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  sleep 0.1
done
address="$(sed -n 's/^listening on \([0-9.]*:[0-9]*\).*/\1/p' "$work/out" | head -1)"
if [ -z "$address" ]; then
  echo "server-smoke: $server never said where it listens" >&2
  cat "$work/err" >&2
  exit 1
fi
answer="$(curl -s --max-time 10 -d 'bundleId=com.kestrum.orvanta' "http://$address/OrvantaTCG/check/checkMaintenanceData")"
case "$answer" in
  *'"result_packet"'*) echo "server-smoke: $server answered on $address" ;;
  *)
    echo "server-smoke: unexpected answer from $server: $answer" >&2
    cat "$work/err" >&2
    exit 1
    ;;
esac
kill "$pid"
wait "$pid" || { echo "server-smoke: $server did not stop cleanly" >&2; cat "$work/err" >&2; exit 1; }
