#!/usr/bin/env bash
# Configures and builds Wellspring. Usage: scripts/build.sh [--sanitize] [--release]
#   default     build/        (RelWithDebInfo)
#   --sanitize  build-asan/   (AddressSanitizer + UndefinedBehaviorSanitizer)
# Warnings are errors here (WELLSPRING_WERROR), as in CI; WELLSPRING_WERROR=OFF scripts/build.sh
# builds through them, e.g. while trying out a newer compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build type=RelWithDebInfo sanitize=OFF
for arg in "$@"; do
  case "$arg" in
    --sanitize) dir=build-asan sanitize=ON type=Debug ;;
    --release) type=Release ;;
    *) echo "build: unknown option $arg" >&2; exit 2 ;;
  esac
done
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DWELLSPRING_SANITIZE="$sanitize" \
  -DWELLSPRING_WERROR="${WELLSPRING_WERROR:-ON}" >/dev/null
ninja -C "$dir"
