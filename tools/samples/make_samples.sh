#!/usr/bin/env bash
# Renders the shipped sample media from our own simulated players, so the README's examples have a
# clip and a photo to work on:
#   assets/samples/two-players.mp4   10 s of sim/two-players.json (640 x 480, 30 frames a second)
#   assets/samples/two-players.jpg   one frame of it, two players with their bands
# Needs a build (build/src/testing/simulation/kinetra_simulation_render) and ffmpeg.
#   tools/samples/make_samples.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$root/build}
render="$build_dir/src/testing/simulation/kinetra_simulation_render"
[ -x "$render" ] || { echo "no $render: build first (make build)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed" >&2; exit 1; }
script="$root/assets/sim/two-players.json"
out="$root/assets/samples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
frames=$(seq 0 299)
# shellcheck disable=SC2086
"$render" "$script" "$work" $frames >/dev/null
ffmpeg -hide_banner -loglevel error -y -framerate 30 -i "$work/frame-%d.png" \
  -c:v libx264 -preset slow -crf 26 -pix_fmt yuv420p -movflags +faststart "$out/two-players.mp4"
ffmpeg -hide_banner -loglevel error -y -i "$work/frame-150.png" -q:v 3 "$out/two-players.jpg"
ls -l "$out"
