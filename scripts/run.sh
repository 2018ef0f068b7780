#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --target kovrin-files
exec "${BUILD_DIR:-build}/kovrin-files" "$@" # kovrin-files [FILE|FOLDER]...
