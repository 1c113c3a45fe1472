#!/usr/bin/env bash
# Runs every level script (minigames/*/tools/make_level.py) in a scratch copy
# of its place in the tree and compares each file it writes with the one
# committed under assets/. A difference means someone edited the output by
# hand (the next run of the script would lose it) or changed the script
# without running it.
# Usage: generated_levels_test.sh PYTHON REPO_ROOT
set -euo pipefail
PY="$1"
ROOT="$2"
fail=0
shopt -s nullglob
scripts=("$ROOT"/minigames/*/tools/make_level.py)
if [ ${#scripts[@]} -eq 0 ]; then
  echo "no level scripts found under $ROOT/minigames" >&2
  exit 1
fi
for script in "${scripts[@]}"; do
  rel="${script#"$ROOT"/}"
  scratch="$(mktemp -d)"
  mkdir -p "$scratch/$(dirname "$rel")" "$scratch/assets"
  cp "$script" "$scratch/$rel"
  if ! "$PY" "$scratch/$rel" >/dev/null 2>"$scratch/stderr"; then
    echo "FAIL $rel: the script failed:" >&2
    cat "$scratch/stderr" >&2
    fail=1
    rm -rf "$scratch"
    continue
  fi
  count=0
  while IFS= read -r -d '' out; do
    file="${out#"$scratch"/}"
    count=$((count + 1))
    if [ ! -f "$ROOT/$file" ]; then
      echo "FAIL $rel writes $file, which is not committed (run the script and commit its output)" >&2
      fail=1
    elif ! cmp -s "$out" "$ROOT/$file"; then
      echo "FAIL $file differs from what $rel writes: edit the script, run it, commit its output" >&2
      diff -u "$ROOT/$file" "$out" | head -20 >&2 || true
      fail=1
    fi
  done < <(find "$scratch/assets" -type f -print0)
  if [ "$count" -eq 0 ]; then
    echo "FAIL $rel wrote nothing under assets/" >&2
    fail=1
  else
    echo "ok   $rel: $count files match"
  fi
  rm -rf "$scratch"
done
exit $fail
