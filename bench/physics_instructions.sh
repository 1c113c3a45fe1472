#!/usr/bin/env bash
# Instruction counts of the physics benches under callgrind, each with its
# ratio to bare Bullet stepping the same bodies in the same run:
#   anchor scene   our world's step (sync, simulate, write back, triggers,
#                  callbacks) against a plain Bullet world of the same bodies
#   pill-box level a whole game frame of the level played by its bot (the
#                  bot's own thinking left out) against the same bodies in a
#                  plain Bullet world, per frame (5 steps in 6 frames)
# Usage: bench/physics_instructions.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build="${1:-build}"
bench="$build/bench/physics_bench"
[ -x "$bench" ] || { echo "no $bench: build with benches first" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "valgrind is missing: run scripts/setup" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy \
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg" \
  "$bench" --instructions > "$out/stdout" 2> "$out/log" || { tail -20 "$out/log" >&2; exit 1; }
python3 - "$out" <<'PY'
import glob, re, sys
parts = {}  # name -> [instructions, units]
for path in glob.glob(sys.argv[1] + "/cg*"):
    label, total = None, None
    for line in open(path, errors="replace"):
        if line.startswith("desc: Trigger: Client Request: "):
            label = line[len("desc: Trigger: Client Request: "):].strip()
        elif line.startswith("summary:") or line.startswith("totals:"):
            total = int(line.split()[1])
    m = re.match(r"(\S+) (?:steps|frames)=(\d+)", label or "")
    if not m or total is None:
        continue
    p = parts.setdefault(m.group(1), [0, 0])
    p[0] += total
    p[1] += int(m.group(2))
def per(name):
    i, n = parts.get(name, (0, 0))
    return i / n if n else float("nan")
rows = [("anchor scene, per step", "anchor-seam", "anchor-bare"),
        ("pill-box level, per frame", "level-frame", "level-bare")]
for title, ours, bare in rows:
    if ours not in parts:
        continue
    a, b = per(ours), per(bare)
    print(f"{title}: {a:,.0f} instructions; bare Bullet {b:,.0f}; ratio {a / b:.2f}")
PY
