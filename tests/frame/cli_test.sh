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
grep -qxF "$(printf 'currentLevel\tint\t1')" "$WORK/out" || { fail "prefs printed:"; cat "$WORK/out"; }
expect 0 events --data-dir "$D"
cut -f2,3 "$WORK/out" >"$WORK/kinds"
printf 'start\tLevel 1\ncomplete\tLevel 1\nstart\tLevel 2\nfail\tLevel 2\nstart\tLevel 2\n' >"$WORK/want"
cmp -s "$WORK/kinds" "$WORK/want" || { fail "events printed:"; cat "$WORK/out"; }
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z	' "$WORK/out" || fail "event times are not UTC timestamps"

# --reset-progress forgets the level counter.
expect 0 --headless --frames 1 --reset-progress --level fixture --data-dir "$D"
expect 0 prefs --data-dir "$D"
! grep -q '^currentLevel' "$WORK/out" || { fail "prefs after --reset-progress:"; cat "$WORK/out"; }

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
grep -q '^currentLevel' "$WORK/out" && { fail "the replay went on after Escape:"; cat "$WORK/out"; }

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

# Bad data files: exit 2 with the file named, never a crash (134) or a hang.
A="$WORK/assets"
cp -r "$DATA/../../assets" "$A"
printf '{"objects": [' >"$A/levels/truncated.json"
printf '{"objects": [{"name": "L", "position": [0, 1e999, 0]}]}' >"$A/levels/overflow.json"
expect 2 --headless --frames 1 --assets "$A" --level truncated --data-dir "$D"
contains "$WORK/err" "levels/truncated.json"
contains "$WORK/err" "line 1"
expect 2 --headless --frames 1 --assets "$A" --level overflow --data-dir "$D"
contains "$WORK/err" "number overflow"
cp "$A/project.json" "$WORK/project.good"
for bad in '{"fixedTimestep": 0.02' '' '{"fixedTimestep": 1e-9}' '{"fixedTimestep": 0}' '{"fixedTimestep": -1}' \
    '{"gravity": [0, 1e999, 0]}'; do
    printf '%s' "$bad" >"$A/project.json"
    expect 2 --headless --frames 1 --assets "$A" --data-dir "$D"
    contains "$WORK/err" "project.json"
done
printf '\xff\xfe{\x00}\x00' >"$A/project.json"
expect 2 --headless --frames 1 --assets "$A" --data-dir "$D"
contains "$WORK/err" "project.json"
cp "$WORK/project.good" "$A/project.json"
python3 -c 'print("[" * 30000 + "]" * 30000)' >"$WORK/deep.json"
expect 2 --headless --frames 1 --replay "$WORK/deep.json" --data-dir "$D"
contains "$WORK/err" "nested deeper than 128"

# prefs edits: each --set and --delete through the game's store; the listing's
# escapes read back; malformed arguments change nothing.
S="$WORK/store"
expect 0 prefs --data-dir "$S" --set currentLevel=int:4 --set 'note=string:a\tb\\c\nd' --set gone=int:1 --delete gone
expect 0 prefs --data-dir "$S"
printf 'currentLevel\tint\t4\nnote\tstring\ta\\tb\\\\c\\nd\n' >"$WORK/want"
cmp -s "$WORK/out" "$WORK/want" || { fail "prefs after --set:"; cat "$WORK/out"; }
# The listing's lines fed back give the same store.
line="$(grep '^note' "$WORK/out")"
expect 0 prefs --data-dir "$S" --set "note=string:$(printf '%s' "$line" | cut -f3)"
expect 0 prefs --data-dir "$S"
cmp -s "$WORK/out" "$WORK/want" || { fail "prefs after feeding the listing back:"; cat "$WORK/out"; }
expect 0 prefs --data-dir "$S" --json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d == {"currentLevel": 4, "note": "a\tb\\c\nd"}, d' \
    "$WORK/out" || fail "prefs --json printed: $(cat "$WORK/out")"
cp "$S/prefs.db" "$WORK/prefs.before"
for bad in 'currentLevel' '=int:1' 'k=int:' 'k=int:1.5' 'k=int:abc' 'k=int:2147483648' 'k=float:1' 'k=string:a\x' \
    'k=string:end\' 'k\q=int:1'; do
    expect 1 prefs --data-dir "$S" --set currentLevel=int:9 --set "$bad"
    contains "$WORK/err" "prefs --set"
done
expect 1 prefs --data-dir "$S" --delete ''
expect 0 prefs --data-dir "$S"
cmp -s "$WORK/out" "$WORK/want" || { fail "a refused --set changed the store:"; cat "$WORK/out"; }
expect 0 --headless --level fixture --frames 2 --data-dir "$S"
expect 0 events --data-dir "$S"
[ "$(cut -f2,3 "$WORK/out")" = "$(printf 'start\tLevel 5')" ] || fail "the game did not read the edited progress"
expect 0 prefs --data-dir "$E" --json
[ "$(cat "$WORK/out")" = "{}" ] || fail "prefs --json of an empty folder: $(cat "$WORK/out")"

# Listings only read: a damaged or empty store is reported and left alone.
R="$WORK/ro"
mkdir -p "$R"
head -c 3000 /dev/urandom >"$R/prefs.db"
head -c 3000 /dev/urandom >"$R/events.db"
cp "$R/prefs.db" "$WORK/p.bytes"
cp "$R/events.db" "$WORK/e.bytes"
expect 2 prefs --data-dir "$R"
contains "$WORK/err" "is damaged"
expect 2 prefs --data-dir "$R" --json
expect 2 events --data-dir "$R"
contains "$WORK/err" "is damaged"
cmp -s "$R/prefs.db" "$WORK/p.bytes" && cmp -s "$R/events.db" "$WORK/e.bytes" || fail "a listing changed a damaged store"
[ "$(ls "$R" | wc -l)" = 2 ] || fail "a listing added files: $(ls "$R")"
: >"$R/prefs.db"
expect 0 prefs --data-dir "$R"
[ -s "$R/prefs.db" ] && fail "listing a 0-byte store wrote to it"

# Wrong-typed progress: read where it can be, kept where it cannot.
W="$WORK/wrongtype"
expect 0 prefs --data-dir "$W" --set currentLevel=string:2
expect 0 --headless --level fixture --bot --frames 600 --data-dir "$W"
contains "$WORK/err" "holds the text '2'"
expect 0 prefs --data-dir "$W"
[ "$(grep '^currentLevel' "$WORK/out")" = "$(printf 'currentLevel\tint\t3')" ] || fail "text '2' + a win: $(cat "$WORK/out")"
expect 0 prefs --data-dir "$W" --set currentLevel=string:five
expect 0 --headless --level fixture --bot --frames 600 --data-dir "$W"
contains "$WORK/err" "is kept as it is"
expect 0 prefs --data-dir "$W"
[ "$(grep '^currentLevel' "$WORK/out")" = "$(printf 'currentLevel\tstring\tfive')" ] || fail "a win overwrote 'five': $(cat "$WORK/out")"

# One data folder, one game: a second process is refused while the first runs.
L="$WORK/locked"
"$GAME" --headless --level fixture --frames 100000000 --data-dir "$L" >"$WORK/first.out" 2>"$WORK/first.err" &
first=$!
# Wait until the first one holds the lock (the system's lock table lists it).
for _ in $(seq 1 400); do
    [ -e "$L/instance.lock" ] && grep -q ":$(stat -c %i "$L/instance.lock") " /proc/locks && break
    sleep 0.05
done
expect 1 --headless --level fixture --frames 1 --data-dir "$L"
contains "$WORK/err" "another process is using the data folder '$L'"
expect 1 prefs --data-dir "$L" --set currentLevel=int:1
contains "$WORK/err" "close the game first"
expect 0 prefs --data-dir "$L"  # listings still read
kill "$first"
wait "$first" 2>/dev/null
expect 0 --headless --level fixture --frames 1 --data-dir "$L"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all command-line checks passed"
