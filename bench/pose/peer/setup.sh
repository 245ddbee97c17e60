#!/usr/bin/env bash
# Installs the benchmark peer (TensorFlow.js 4.22 and its WebAssembly backend) from the npm registry into a
# cache outside the source tree; prints the folder. Quick when installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target="${XDG_CACHE_HOME:-$HOME/.cache}/kinetra/pose-peer"
mkdir -p "$target"
if ! cmp -s "$here/package.json" "$target/package.json" || [ ! -d "$target/node_modules/@tensorflow/tfjs-backend-wasm" ]; then
  cp "$here/package.json" "$target/package.json"
  (cd "$target" && npm install --silent --no-audit --no-fund --omit=dev >&2)
fi
echo "$target"
