#!/usr/bin/env bash
# Everything a fresh machine needs before the build: Debian packages, then project data.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
# Further data steps (models, generated media) are added here as scripts/setup.d/*.sh.
if [ -d "$here/setup.d" ]; then
  for step in "$here"/setup.d/*.sh; do
    [ -e "$step" ] && bash "$step"
  done
fi
exit 0
