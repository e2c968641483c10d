#!/usr/bin/env bash
# Runs the README's two commands on a fresh Debian, as a new player's or
# contributor's machine has it: a minimal chroot made by debootstrap from
# Debian's archive, this checkout cloned into it (committed work only), then
# tools/play.sh (which ends at the game's own "no display" sentence: it has
# started) and tools/test.sh.
# Usage: tools/fresh-debian.sh [RELEASE] [DIR]   (as root)
#   RELEASE  trixie (Debian 13, the default) or bookworm (Debian 12)
#   DIR      where the chroot is made; kept afterwards, and used again as it
#            is when it already holds one (a second run is a warm machine)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
release=${1:-trixie}
root=${2:-/var/tmp/pelmora-$release}
mirror=${PELMORA_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
    echo "$0: debootstrap and chroot need root" >&2
    exit 2
fi
command -v debootstrap >/dev/null || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
}

if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "== debootstrap $release into $root"
    debootstrap --variant=minbase --include=git,ca-certificates "$release" "$root" "$mirror" >/dev/null
fi

# What a running system has mounted, and undone whatever happens.
mounts=()
mount_in() { mkdir -p "$root$2"; mount "${@:3}" "$1" "$root$2"; mounts=("$root$2" "${mounts[@]}"); }
cleanup() { for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || true; done; }
trap cleanup EXIT
mount_in proc /proc -t proc
mount_in sysfs /sys -t sysfs
mount_in /dev /dev --bind
mount_in devpts /dev/pts -t devpts
mount_in tmpfs /dev/shm -t tmpfs
mount_in tmpfs /tmp -t tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

rm -rf "$root/work/pelmora"
mkdir -p "$root/work"
git clone -q "$here" "$root/work/pelmora"

run() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" ${CI:+CI=$CI} bash -c "cd /work/pelmora && $1"; }

echo "== $release: tools/play.sh"
start=$(date +%s)
status=0
said=$(run 'tools/play.sh 2>&1 >/dev/null | tail -n 1') || status=$?
echo "   $(( $(date +%s) - start )) s; the game said: $said"
case "$said" in
    "pelmora: "*display*) ;;
    *) echo "$0: tools/play.sh did not get as far as the game (exit $status)" >&2; exit 1 ;;
esac

echo "== $release: tools/test.sh"
start=$(date +%s)
run 'tools/test.sh'
echo "   $(( $(date +%s) - start )) s"
