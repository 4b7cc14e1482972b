#!/usr/bin/env bash
# Regenerates the shipped levels 31 to 1000: the generator writes the sources into
# assets/levels-src/generated, the level crawler turns them into assets/Levels/31.txt ... with
# the angles that carry the water along each path, and the checker proves every level solvable
# and the set a climb (no two boards alike, no drop past the breather rule).
# Levels 1 to 30 are hand-made (they teach straight pipes, curves, then crossings) and stay.
# The climb starts from where level 30 stands: its measure is 75.7, the highest of the hand-made
# levels, so the first generated levels aim a little below it (a breather) and rise from there.
# Run from anywhere after building (cmake -S . -B build -G Ninja && ninja -C build).
set -euo pipefail
cd "$(dirname "$0")/../.."
rm -rf assets/levels-src/generated
build/wellspring-levelgen --seed 2026 --first 31 --count 970 --climb 70 130 --after 75.7 \
  --out assets/levels-src/generated >/dev/null
build/wellspring crawl assets/levels-src/generated --out assets/Levels --first 31 --design-angles >/dev/null
build/wellspring check-levels assets/Levels --progression --hand-made 30 | tail -n 4
