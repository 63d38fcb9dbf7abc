#!/usr/bin/env bash
# Installs what tressa needs on a Debian or Ubuntu machine, and only what is
# missing (safe to run again), printing a line for each thing it installs:
#
#   bash scripts/setup.sh [main]   what building and installing tressa needs
#   bash scripts/setup.sh test     that, and what the tests and the wheel check need
#   bash scripts/setup.sh fuzz     that, and clang with libFuzzer (scripts/fuzz.sh)
#
# System packages come from apt-get (as root, or through sudo); Python
# packages go into the project's virtual environment (.venv, see scripts/lib.sh;
# PYTHON chooses the interpreter it is made from). Other systems: README,
# "Build from source".
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
group=${1:-main}
case "$group" in
  main | test | fuzz) install_prerequisites "$group" ;;
  *) echo "usage: bash scripts/setup.sh [main|test|fuzz]" >&2; exit 2 ;;
esac
