# Shared by the scripts of this folder (sourced, not run): a line per step,
# installing system packages that are missing, and the project's Python
# environment.
#
# The Python that builds and runs tressa is a virtual environment, `.venv` in
# the project root (TRESSA_VENV names another folder), made from `python3` or
# from the interpreter PYTHON names. Debian's and Ubuntu's own Python refuses
# `pip install` outside a virtual environment (it is "externally managed"), and
# a virtual environment keeps what the scripts install apart from the system.
# It sees the packages of the interpreter it was made from
# (--system-site-packages), so what is installed there already is not
# installed again. PYTHON naming a virtual environment's interpreter uses that
# environment as it is.

# A step, printed so that a long run never goes quiet.
step() { printf '==> %s\n' "$*"; }

# Runs a command as root (directly, or through sudo).
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "error: installing system packages needs root or sudo: $*" >&2
    return 1
  fi
}

_apt_updated=0
# Installs the Debian/Ubuntu packages among the arguments that are missing.
apt_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "error: this is not a Debian or Ubuntu system; install these (or your system's" \
      "equivalents, see README 'Build from source'): ${missing[*]}" >&2
    return 1
  fi
  step "installing system packages: ${missing[*]}"
  if [ "$_apt_updated" = 0 ]; then
    as_root apt-get update -qq
    _apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# Sets PY to the interpreter of the project's virtual environment, creating
# the environment (and installing what creating it needs) when it is missing
# or was made from another interpreter.
use_project_python() {
  local base=${PYTHON:-python3} venv
  venv=$(realpath -m "${TRESSA_VENV:-$PWD/.venv}")
  if ! command -v "$base" >/dev/null 2>&1; then
    apt_install python3 python3-venv
  fi
  base=$(command -v "$base")
  if "$base" -c 'import sys; sys.exit(sys.prefix == sys.base_prefix)'; then
    PY=$base
    step "using the virtual environment of $PY ($("$PY" -V 2>&1))"
    return 0
  fi
  # Debian's Python leaves venv's pip (ensurepip) and the C headers to
  # packages of their own.
  local version
  version=$("$base" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  if ! "$base" -c 'import ensurepip' 2>/dev/null; then
    apt_install "python$version-venv"
  fi
  if ! "$base" -c 'import os, sysconfig, sys; sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")))'; then
    apt_install "python$version-dev"
  fi
  # The interpreter a launcher (pyenv's shims, say) runs, and the one the
  # environment was made from.
  local wanted made_from=""
  wanted=$("$base" -c 'import os, sys; print(os.path.realpath(sys.executable))')
  if [ -x "$venv/bin/python" ]; then
    made_from=$("$venv/bin/python" -c 'import os, sys; print(os.path.realpath(sys._base_executable))' 2>/dev/null || true)
  fi
  if [ "$made_from" != "$wanted" ]; then
    step "creating the virtual environment $venv from $base ($("$base" -V 2>&1))"
    rm -rf "$venv"
    "$base" -m venv --system-site-packages "$venv"
  fi
  PY=$venv/bin/python
  step "using $PY (a virtual environment made from $base, $("$PY" -V 2>&1))"
}

# Installs, into the project's environment, each requirement whose module does
# not import: arguments are module=requirement pairs.
pip_install_missing() {
  local missing=() pair module requirement
  for pair in "$@"; do
    module=${pair%%=*}
    requirement=${pair#*=}
    "$PY" -c "import $module" 2>/dev/null || missing+=("$requirement")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  step "installing Python packages: ${missing[*]}"
  "$PY" -m pip install -q --disable-pip-version-check "${missing[@]}"
}

# Runs pip on this source tree (the arguments, then `.`), printing the
# build's progress every few steps; the whole output goes to the log named
# first, and its end is shown when pip fails.
pip_build() {
  local log=$1 status=0
  shift
  mkdir -p "$(dirname "$log")"
  "$PY" -m pip -v --disable-pip-version-check "$@" . 2>&1 | tee "$log" |
    awk '/^ *\[[0-9]+\/[0-9]+\]/ { split(substr($1, 2), a, "[/\\]]"); if (a[1] > 0 && ++n % 25 == 1) { printf "    build step %s of %s\n", a[1], a[2]; fflush() } }' || status=$?
  if [ "$status" != 0 ]; then
    tail -n 60 "$log" >&2
    echo "error: pip $1 failed (exit status $status); the whole log is $log" >&2
    return 1
  fi
}

# Builds and installs tressa from this source tree into the project's
# environment. TRESSA_BUILD_DIR names the build folder (default
# build/<wheel tag>).
install_tressa() {
  local log=build/logs/pip-install.log build_dir=${TRESSA_BUILD_DIR:-build/\{wheel_tag\}}
  step "building tressa and installing it into $("$PY" -c 'import sys; print(sys.prefix)') (a few minutes the first time; log: $log)"
  pip_build "$log" install --no-build-isolation --config-settings=build-dir="$build_dir"
}

# Installs what a group of work needs, and only what is missing: `main`
# (building and installing tressa), `test` (that, and the tests and the wheel
# check) or `fuzz` (that, and clang with libFuzzer); sets PY (use_project_python).
install_prerequisites() {
  local group=$1
  # Building: the compiler and build tools, the libraries the core links, and
  # poppler-data, whose CJK CMaps the build turns into tables.
  local MAIN_APT=(
    g++ make cmake ninja-build pkg-config
    libre2-dev libtbb-dev libfreetype-dev zlib1g-dev nettle-dev libbrotli-dev
    poppler-data
  )
  # The tests: GoogleTest; qpdf encrypts test documents; aglfn's glyph lists,
  # texlive-base's TeX glyph list, the URW fonts' metric files,
  # python3-pdfminer and unicode-data feed the table generators, whose
  # checked-in output the tests regenerate and compare; the installed fonts
  # are also test fixtures;
  # clang-format checks the repository's style; ccache speeds rebuilds up;
  # debootstrap makes the bare system the wheel is checked in.
  local TEST_APT=(
    libgtest-dev googletest
    qpdf aglfn texlive-base fonts-urw-base35 fonts-dejavu-core python3-pdfminer unicode-data
    clang-format ccache git
    debootstrap
  )
  local FUZZ_APT=(clang-14 libclang-rt-14-dev)

  # module=requirement: installed when the module does not import.
  local MAIN_PIP=(scikit_build_core=scikit-build-core nanobind=nanobind tqdm=tqdm)
  # Ray Data for tressa.ray and its tests (a real local cluster), in the version
  # the tests were written against (it needs Python 3.10 or later); pypdfium2
  # for the rendered page under TextBlockIndex.draw.
  local TEST_PIP=(pytest=pytest mypy=mypy pyarrow=pyarrow pandas=pandas auditwheel=auditwheel
    ray.data="ray[data]==2.60.1" pypdfium2=pypdfium2)

  local packages=("${MAIN_APT[@]}")
  if [ "$group" != main ]; then packages+=("${TEST_APT[@]}"); fi
  if [ "$group" = fuzz ]; then packages+=("${FUZZ_APT[@]}"); fi
  step "checking system packages ($group)"
  apt_install "${packages[@]}"

  use_project_python
  step "checking Python packages ($group)"
  pip_install_missing "${MAIN_PIP[@]}"
  if [ "$group" != main ]; then pip_install_missing "${TEST_PIP[@]}"; fi
  step "set-up complete"
}
