#!/usr/bin/env bash
# The main job: installs what is missing, builds and installs the module, and
# runs the demonstration on the sample document.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
bash scripts/setup.sh
"$PY" -m pip install -q --no-build-isolation .
"$PY" examples/demo.py "$@"
