#!/usr/bin/env bash
# Tries the README's two commands as a new user would, on a fresh Debian 12:
# a minimal root (debootstrap --variant=minbase) with only python3, pip, venv
# and git, into which this repository's HEAD is cloned; then, inside it, as
# root, `bash scripts/run.sh` and `bash scripts/test.sh`, each timed. Commits
# only: uncommitted changes are not in the clone. The corpus (../shared/corpus),
# when present, is mounted read-only where the tests look for it.
#
#   bash scripts/check_fresh.sh [--keep]   --keep reuses the root (and what the
#                                          last run installed in it) instead of
#                                          starting from a new one
#
# Needs root (or sudo), debootstrap and the network (Debian's mirror, PyPI).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
. scripts/bare_root.sh
keep=0
[ "${1:-}" = "--keep" ] && keep=1

apt_install debootstrap git
name=fresh-debian
root=$TRESSA_ROOTS/$name
if [ "$keep" = 0 ]; then as_root rm -rf "$root"; fi
make_root "$name" python3 python3-pip python3-venv git
step "cloning $(git rev-parse --short HEAD) into $root/root/tressa"
as_root rm -rf "$root/root/tressa"
as_root git clone -q "$PWD" "$root/root/tressa"
corpus=$(cd .. && pwd)/shared/corpus
if [ -d "$corpus" ]; then
  as_root mkdir -p "$root/root/shared/corpus"
  as_root mount --bind -o ro "$corpus" "$root/root/shared/corpus"
  trap 'as_root umount "$root/root/shared/corpus" 2>/dev/null || true' EXIT
fi

report=()
for command in run.sh test.sh; do
  step "running bash scripts/$command in the fresh root (log: $TRESSA_ROOTS/$name-$command.log)"
  started=$SECONDS
  status=0
  in_root "$name" "cd /root/tressa && bash scripts/$command" 2>&1 | tee "$TRESSA_ROOTS/$name-$command.log" |
    grep --line-buffered '^==>' || status=$?
  elapsed=$((SECONDS - started))
  report+=("bash scripts/$command: status $status, $((elapsed / 60)) min $((elapsed % 60)) s")
  if [ "$status" != 0 ]; then
    tail -n 40 "$TRESSA_ROOTS/$name-$command.log" >&2
    break
  fi
done
step "fresh Debian 12 root:"
printf '    %s\n' "${report[@]}"
for line in "${report[@]}"; do
  case "$line" in *"status 0,"*) ;; *) exit 1 ;; esac
done
