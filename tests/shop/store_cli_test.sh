#!/usr/bin/env bash
# The store through the game binary: the store's bot buys and selects an
# entry; the coins, the unlock and the selection survive restarts.
# Usage: store_cli_test.sh path/to/tiny-armory
set -u
GAME="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() {  # run CODE ARGS...
    local want="$1"; shift
    "$GAME" "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    [ "$got" = "$want" ] || { fail "tiny-armory $* exited $got, expected $want"; sed 's/^/  | /' "$WORK/out" "$WORK/err" | tail -20; }
}
pref() {  # pref KEY -> "type<TAB>value" of the stored key, or nothing
    "$GAME" prefs --data-dir "$D" | awk -F'\t' -v k="$1" '$1 == k { print $2 "\t" $3 }'
}
expect_pref() {  # expect_pref KEY TYPE VALUE
    local got; got="$(pref "$1")"
    [ "$got" = "$(printf '%s\t%s' "$2" "$3")" ] || fail "$1 is '$got', expected $2 $3"
}

D="$WORK/save"
# A fresh player has nothing to spend: the bot must not report a purchase.
run 3 --headless --level store --bot --frames 900 --data-dir "$D"
grep -qF "nothing in the store is affordable" "$WORK/err" || fail "the bot did not say why it lost"
expect_pref coins int 0

# A win pays 25 coins and 25 more the first time a level is won.
run 0 --headless --level fixture --bot --data-dir "$D"
expect_pref coins int 50
expect_pref "shop.won.levels/fixture" int 1

# The bot buys the cheapest item (Lime Sight, 50), selects another and then
# it again, leaves and wins the store level (first win: +50).
run 0 --headless --level store --bot --frames 900 --data-dir "$D"
expect_pref coins int 50
expect_pref "shop.item.Lime Sight" int 1
expect_pref selectedItem string "Lime Sight"
expect_pref selectedCharacter string Recruit

# A restart that plays a little changes none of it.
run 0 --headless --frames 30 --data-dir "$D"
expect_pref coins int 50
expect_pref "shop.item.Lime Sight" int 1
expect_pref selectedItem string "Lime Sight"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all store checks passed"
