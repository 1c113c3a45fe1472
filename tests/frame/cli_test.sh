#!/usr/bin/env bash
# The command line of the game binary: exit codes, bots, listings, data errors.
# Usage: cli_test.sh path/to/tiny-armory path/to/tests/data
set -u
GAME="$1"
DATA="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE ARGS...: runs the game, keeps stdout/stderr in $WORK/out, $WORK/err.
expect() {
    local want="$1"; shift
    "$GAME" "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    if [ "$got" != "$want" ]; then
        fail "tiny-armory $* exited $got, expected $want"
        sed 's/^/  out: /' "$WORK/out" | head -20
        sed 's/^/  err: /' "$WORK/err" | head -20
    fi
}
contains() {  # contains FILE TEXT
    grep -qF -- "$2" "$1" || { fail "$(basename "$1") lacks: $2"; sed 's/^/  | /' "$1" | head -20; }
}

D="$WORK/save"

# The frame's bot wins and loses the test level; too few frames decide nothing.
expect 0 --headless --level fixture --bot --frames 600 --data-dir "$D"
contains "$WORK/err" "won level 'fixture'"
expect 3 --headless --level fixture --bot=lose --frames 600 --data-dir "$D"
contains "$WORK/err" "lost level 'fixture'"
expect 4 --headless --level fixture --bot --frames 2 --data-dir "$D"

# The listings: one win stored, three level starts, one complete, one fail.
expect 0 prefs --data-dir "$D"
[ "$(cat "$WORK/out")" = "$(printf 'currentLevel\tint\t1')" ] || { fail "prefs printed:"; cat "$WORK/out"; }
expect 0 events --data-dir "$D"
cut -f2,3 "$WORK/out" >"$WORK/kinds"
printf 'start\tLevel 1\ncomplete\tLevel 1\nstart\tLevel 2\nfail\tLevel 2\nstart\tLevel 2\n' >"$WORK/want"
cmp -s "$WORK/kinds" "$WORK/want" || { fail "events printed:"; cat "$WORK/out"; }
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z	' "$WORK/out" || fail "event times are not UTC timestamps"

# --reset-progress forgets the level counter.
expect 0 --headless --frames 1 --reset-progress --level fixture --data-dir "$D"
expect 0 prefs --data-dir "$D"
[ -z "$(cat "$WORK/out")" ] || { fail "prefs after --reset-progress:"; cat "$WORK/out"; }

# A whole round through the real buttons (replayed input): start, win,
# continue; the next load shows level 2, and so does the next start.
P="$WORK/play"
expect 0 --headless --level fixture --frames 90 --data-dir "$P" --replay "$DATA/frame/play_through.json" \
    --trace "$WORK/trace.jsonl"
expect 0 events --data-dir "$P"
cut -f2,3 "$WORK/out" >"$WORK/kinds"
printf 'start\tLevel 1\ncomplete\tLevel 1\nstart\tLevel 2\n' >"$WORK/want"
cmp -s "$WORK/kinds" "$WORK/want" || { fail "play-through events:"; cat "$WORK/out"; }
for kind in '"kind":"state"' '"kind":"panel"' '"kind":"level"' '"kind":"reload"' '"kind":"analytics"' '"kind":"pref"'; do
    contains "$WORK/trace.jsonl" "$kind"
done
[ "$(grep -c '"kind":"level"' "$WORK/trace.jsonl")" = 2 ] || fail "expected two level loads in the trace"
# Checking the level templates of the list leaves nothing in the trace: no
# record of objects that were never in the played scene.
for name in Stage1Hint Ttxt2; do
    ! grep -qF "\"name\":\"$name\"" "$WORK/trace.jsonl" || fail "the trace records '$name', which the fixture run never had"
done
expect 0 --headless --level fixture --frames 2 --data-dir "$P"
expect 0 events --data-dir "$P"
[ "$(tail -1 "$WORK/out" | cut -f2,3)" = "$(printf 'start\tLevel 2')" ] || fail "a restart does not go on at level 2"

# A quiet console: stdout holds nothing for a play, stderr only the bot's
# result; the game's log lines are all in the trace. --log-level shows more.
Q="$WORK/quiet"
expect 0 --headless --level guncleaning --bot --data-dir "$Q" --trace "$WORK/quiet.jsonl"
[ ! -s "$WORK/out" ] || { fail "a bot run printed on stdout:"; head -5 "$WORK/out"; }
[ "$(wc -l <"$WORK/err")" = 1 ] || { fail "stderr of a quiet run:"; head -5 "$WORK/err"; }
contains "$WORK/err" "won level 'guncleaning'"
contains "$WORK/quiet.jsonl" "Vibrated Start. Intensity: Soft"
contains "$WORK/quiet.jsonl" 'mainTexture'
expect 4 --headless --level guncleaning --bot --frames 150 --log-level info --data-dir "$Q"
contains "$WORK/err" "Vibrated Start. Intensity: Soft"
[ ! -s "$WORK/out" ] || fail "--log-level info printed on stdout"
expect 1 --headless --log-level loud --data-dir "$Q"

# --bot without --frames plays until the level is decided.
expect 0 --headless --level fixture --bot --data-dir "$WORK/untimed"

# Escape in a replay ends the run there: the Space after it never comes.
R="$WORK/escape"
printf '{"events": [{"frame": 3, "type": "key", "key": "Escape"}, {"frame": 10, "type": "key", "key": "Space"}]}' \
    >"$WORK/escape.json"
expect 0 --headless --level fixture --replay "$WORK/escape.json" --data-dir "$R"
expect 0 prefs --data-dir "$R"
[ -z "$(cat "$WORK/out")" ] || { fail "the replay went on after Escape:"; cat "$WORK/out"; }

# Data and usage errors.
expect 2 --headless --scene scenes/missing --data-dir "$D"
contains "$WORK/err" "scenes/missing.json"
expect 2 --headless --scene ../secrets --data-dir "$D"
contains "$WORK/err" "not a valid asset id"
expect 2 --headless --assets "$DATA" --scene loader/unknown_type --data-dir "$D"
contains "$WORK/err" "unknown component type"
expect 1 --headless --level nosuchlevel --data-dir "$D"
contains "$WORK/err" "nosuchlevel"
expect 1 --headless --level 99 --data-dir "$D"
expect 1 --headless --level ../levels/fixture --data-dir "$D"
expect 1 --headless --bot=maybe --data-dir "$D"
expect 1 --headless --frames 0 --data-dir "$D"
expect 1 --headless --screen 10x --data-dir "$D"
contains "$WORK/err" "WIDTHxHEIGHT"
expect 1 --headless --screen 1x1 --data-dir "$D"
contains "$WORK/err" "16 to 16384 pixels"
expect 2 --headless --replay "$WORK/no-such-replay.json" --data-dir "$D"
expect 0 --help
contains "$WORK/out" "--headless"
contains "$WORK/out" "--bot"

# Listings of an empty save folder print nothing and create nothing.
E="$WORK/empty"
mkdir -p "$E"
expect 0 events --data-dir "$E"
expect 0 prefs --data-dir "$E"
[ -z "$(ls -A "$E")" ] || fail "listing an empty save folder created files"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all command-line checks passed"
