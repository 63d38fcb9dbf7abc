#!/usr/bin/env bash
# The main job: installs what building tressa needs (only what is missing),
# builds tressa and installs it into the project's virtual environment (.venv;
# PYTHON chooses the interpreter it is made from), and runs the demonstration
# on a generated sample invoice. Arguments go to examples/demo.py.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
install_prerequisites main
install_tressa
step "running examples/demo.py"
"$PY" examples/demo.py "$@"
step "done: tressa is installed in $("$PY" -c 'import sys; print(sys.prefix)'); use it with"
printf '    %s\n' "$PY -c 'import tressa'" \
  "or activate the environment: . $("$PY" -c 'import sys; print(sys.prefix)')/bin/activate"
