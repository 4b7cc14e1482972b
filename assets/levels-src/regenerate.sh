#!/usr/bin/env bash
# Regenerates the shipped levels 31 and up: the generator writes the sources into
# assets/levels-src/generated, the level crawler turns them into assets/Levels/31.txt ... with
# the angles that carry the water along each path, and the checker proves every level solvable.
# Levels 1 to 30 are hand-made (they teach straight pipes, curves, then crossings) and stay.
# Run from anywhere after building (cmake -S . -B build -G Ninja && ninja -C build).
set -euo pipefail
cd "$(dirname "$0")/../.."
rm -rf assets/levels-src/generated
build/wellspring-levelgen --seed 2026 --first 31 --count 270 --from 0.5 --to 1 --curve linear \
  --out assets/levels-src/generated >/dev/null
build/wellspring crawl assets/levels-src/generated --out assets/Levels --first 31 --design-angles >/dev/null
build/wellspring check-levels assets/Levels | tail -n 1
