# Bare Debian systems for checking what a user without our build machine gets
# (sourced by wheel.sh and check_fresh.sh, not run). A root is a minimal
# Debian 12 made by debootstrap (--variant=minbase) with only the packages
# named, kept under build/roots/ and reused while its package list is the
# same. Commands run in it through chroot, as root, with /proc, /sys and /dev
# mounted for the command's duration. Needs root (or sudo) and debootstrap.

TRESSA_ROOTS=${TRESSA_ROOTS:-$PWD/build/roots}
TRESSA_MIRROR=${TRESSA_MIRROR:-http://deb.debian.org/debian}

# make_root NAME PACKAGE...: build/roots/NAME with those packages (made when
# missing or when the list changed).
make_root() {
  local name=$1
  shift
  local root=$TRESSA_ROOTS/$name packages
  packages=$(
    IFS=,
    echo "$*"
  )
  if [ -f "$root/.tressa-packages" ] && [ "$(cat "$root/.tressa-packages")" = "$packages" ]; then
    step "reusing the bare Debian root $root ($packages)"
    return 0
  fi
  step "making a bare Debian 12 root in $root with: $packages (debootstrap, a minute or two)"
  as_root rm -rf "$root"
  mkdir -p "$TRESSA_ROOTS"
  as_root debootstrap --variant=minbase --include="$packages" bookworm "$root" "$TRESSA_MIRROR" \
    >"$TRESSA_ROOTS/$name.log" 2>&1 || {
    tail -n 20 "$TRESSA_ROOTS/$name.log" >&2
    echo "error: debootstrap failed; its log is $TRESSA_ROOTS/$name.log" >&2
    return 1
  }
  echo "$packages" | as_root tee "$root/.tressa-packages" >/dev/null
}

# in_root NAME COMMAND: runs a shell command in the root, with /proc, /sys
# and /dev mounted, and the host's DNS settings and certificate authorities
# (for the roots that use the network: a proxy that inspects TLS is trusted
# inside as outside).
in_root() {
  local root=$TRESSA_ROOTS/$1 status=0 bundle=${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}
  shift
  as_root cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  local trust=()
  if [ -f "$bundle" ]; then
    as_root mkdir -p "$root/etc/ssl/certs"
    as_root cp "$bundle" "$root/etc/ssl/certs/host-ca-bundle.crt"
    local ca=/etc/ssl/certs/host-ca-bundle.crt
    trust=(SSL_CERT_FILE=$ca PIP_CERT=$ca REQUESTS_CA_BUNDLE=$ca CURL_CA_BUNDLE=$ca GIT_SSL_CAINFO=$ca)
  fi
  as_root mount -t proc proc "$root/proc"
  as_root mount --rbind /sys "$root/sys"
  as_root mount --rbind /dev "$root/dev"
  as_root chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" "${trust[@]}" /bin/bash -c "$*" || status=$?
  as_root umount -l "$root/dev" "$root/sys" "$root/proc" 2>/dev/null || true
  return "$status"
}
