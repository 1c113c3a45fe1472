#!/usr/bin/env bash
# One replay, played headless and in a (offscreen) window, must end in the
# same game state: the same trace of state, panel, level, object and
# preference events frame by frame, and the same stored preferences.
# Usage: replay_parity.sh path/to/tiny-armory path/to/replay.json LEVEL FRAMES
set -u
GAME="$1"; REPLAY="$2"; LEVEL="$3"; FRAMES="$4"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true

run() {  # run NAME EXTRA-ARGS...
    local name="$1"; shift
    "$GAME" "$@" --level "$LEVEL" --frames "$FRAMES" --seed 7 --replay "$REPLAY" \
        --data-dir "$WORK/$name" --trace "$WORK/$name.jsonl" >"$WORK/$name.out" 2>&1 ||
        { echo "FAIL: $name run exited $?"; cat "$WORK/$name.out"; exit 1; }
    grep -E '"kind":"(state|panel|level|reload|pref|object)"' "$WORK/$name.jsonl" >"$WORK/$name.state"
    "$GAME" prefs --data-dir "$WORK/$name" >"$WORK/$name.prefs"
}

run headless --headless
run windowed --screenshot "$WORK/last.png"

[ -s "$WORK/headless.state" ] || { echo "FAIL: the headless trace holds no game state"; exit 1; }
if ! cmp -s "$WORK/headless.state" "$WORK/windowed.state"; then
    echo "FAIL: headless and windowed traces differ:"
    diff "$WORK/headless.state" "$WORK/windowed.state" | head -20
    exit 1
fi
cmp -s "$WORK/headless.prefs" "$WORK/windowed.prefs" || { echo "FAIL: stored preferences differ"; exit 1; }
echo "replay parity: $(wc -l <"$WORK/headless.state") state events identical; prefs: $(tr '\t\n' ' ;' <"$WORK/headless.prefs")"
