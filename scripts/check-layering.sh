#!/usr/bin/env bash
# Fails when a source file includes across an edge the architecture forbids: a room reaching up into a
# room built on it, or a third-party library used where the room's table row does not allow it.
#   check-layering.sh [ROOT]   checks the tree at ROOT (the repository by default); lists each offending
#                              include as "file:line: includes X (why)" and exits 1 when there is one.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"

# The rules, one a line: room ; part of it the rule leaves out (- for none) ; forbidden includes (an
# extended regex over the include as written, or resolved from the root when it starts with ./ or ../) ; why.
# Third-party names: SDL2 (SDL*), libcurl (curl/), rapidjson (rapidjson/), minizip (unzip.h, zip.h,
# ioapi.h), OpenSSL (openssl/), tinyxml2, cpp-httplib, SQLite, JNI.
RULES='
engine/            ; -                ; ^(Classes|libs|bridge|app|server|tools|tests)/ ; the engine stands below the game, the toolkit and the hosts
engine/            ; -                ; ^(curl|rapidjson|openssl|minizip)/|^(unzip|zip|ioapi|httplib|sqlite3|jni)\.h$ ; the engine uses SDL2 and tinyxml2 only
libs/LxLib/        ; -                ; ^(Classes|bridge|app|server|tools|tests)/ ; the toolkit stands below the game and the hosts
libs/LxLib/        ; -                ; ^rapidjson/|^(httplib|sqlite3|jni|tinyxml2)\.h$ ; the toolkit uses libcurl, minizip and OpenSSL only
libs/LxLib/crypto/ ; -                ; ^(engine|libs/LxLib/network|libs/LxLib/ui)/|^SDL|^curl/ ; the cipher builds without the engine, so the server can link it
Classes/           ; -                ; ^(app|server|tools|tests)/ ; the game knows neither the app nor the server nor the tools
Classes/           ; -                ; ^SDL|^(openssl|minizip)/|^(unzip|zip|ioapi|httplib|sqlite3|tinyxml2)\.h$ ; the game reaches outside services through the engine, the toolkit and the bridge
Classes/           ; Classes/Protocol/ ; ^(curl|rapidjson)/ ; scenes talk to servers through the request envelope and ResponseParser
bridge/            ; -                ; ^(Classes|libs|app|server|tools|tests)/ ; the bridge uses the engine only
bridge/            ; -                ; ^SDL|^(curl|rapidjson|openssl|minizip)/|^(unzip|zip|ioapi|httplib|sqlite3|tinyxml2)\.h$ ; host services go through engine/platform
server/            ; -                ; ^(engine|Classes|bridge|app|tools|tests)/|^libs/LxLib/(network|ui)/ ; the server uses the cipher of LxLib, never engine or UI code
server/            ; -                ; ^SDL|^(curl|openssl|minizip)/|^(unzip|zip|ioapi|tinyxml2|jni)\.h$ ; the server uses cpp-httplib, SQLite and rapidjson
tools/             ; -                ; ^(engine|Classes|bridge|app|tests)/|^libs/LxLib/ ; the asset generator stands apart from the game
libs/GameData/     ; -                ; ^(engine|Classes|libs/LxLib|bridge|app|server|tools|tests)/|^SDL|^(curl|openssl|minizip)/ ; the data files reader needs no engine, so the server and the asset generator share it
android/           ; -                ; ^(app|server|tools|tests)/ ; the library of the phone holds the game, not the desktop app or the server
'

rooms=()
for room in engine libs Classes bridge server tools app android; do
  [ -d "$room" ] && rooms+=("$room")
done
((${#rooms[@]})) || { echo "check-layering: no rooms under $ROOT" >&2; exit 2; }

grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${rooms[@]}" |
  LC_ALL=C sort -t: -k1,1 -k2,2n |
  awk -v rules="$RULES" '
    function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
    # A quoted include that starts with ./ or ../ names a file beside the includer: resolve it from the root.
    function resolved(target, file,    dir, n, parts, i, out, k, stack) {
      if (target !~ /^\.\.?\//) return target
      dir = file; sub(/[^\/]*$/, "", dir)
      n = split(dir target, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        stack[++k] = parts[i]
      }
      out = ""
      for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") stack[i]
      return out
    }
    BEGIN {
      count = split(rules, lines, "\n")
      n = 0
      for (i = 1; i <= count; i++) {
        if (trim(lines[i]) == "") continue
        split(lines[i], f, ";")
        n++
        from[n] = trim(f[1]); except[n] = trim(f[2]); if (except[n] == "-") except[n] = ""; forbidden[n] = trim(f[3]); why[n] = trim(f[4])
      }
      bad = 0
    }
    {
      colon = index($0, ":"); file = substr($0, 1, colon - 1)
      rest = substr($0, colon + 1); colon = index(rest, ":"); line = substr(rest, 1, colon - 1)
      text = substr(rest, colon + 1)
      if (!match(text, /[<"][^>"]+[>"]/)) next
      target = resolved(substr(text, RSTART + 1, RLENGTH - 2), file)
      for (r = 1; r <= n; r++) {
        if (index(file, from[r]) != 1) continue
        if (except[r] != "" && index(file, except[r]) == 1) continue
        if (target ~ forbidden[r]) {
          printf "%s:%s: includes %s (%s)\n", file, line, target, why[r]
          bad++
          break
        }
      }
    }
    END {
      if (bad) { printf "%d include(s) across a forbidden edge\n", bad; exit 1 }
    }'
