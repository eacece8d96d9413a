#!/bin/sh
# Runs one command inside the test sandbox. sandbox.py starts it as
#   ip netns exec NS unshare --mount --propagation private sh sandbox-enter.sh SCRATCH CMD...
# so every mount made here is private to the command and its children.
# SCRATCH/root holds the directories that replace /etc, /tmp, /run, /sys/class
# and /dev; SCRATCH/dangerous lists "stand-in real-path" pairs to cover;
# SCRATCH/kept lists paths under those directories (a checkout under /tmp) that
# must stay reachable where they are.
set -eu
PATH=/usr/sbin:/usr/bin:/sbin:/bin
scratch=$1
shift
root=$scratch/root

# Held aside before they are covered, put back after.
n=0
while IFS= read -r path; do
    n=$((n + 1))
    mkdir -p "$scratch/kept.d/$n"
    mount --bind "$path" "$scratch/kept.d/$n"
done < "$scratch/kept"

# Cover every real reboot, poweroff, sysupgrade ... even reached by absolute path.
while read -r standin target; do
    mount --bind "$scratch/bin/$standin" "$target"
done < "$scratch/dangerous"

# /dev keeps only harmless nodes; /dev/log is the test's syslog listener.
for node in null zero full random urandom tty; do
    mount --bind "/dev/$node" "$root/dev/$node"
done
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,size=16m shm "$root/dev/shm"
mount --rbind "$root/dev" /dev

mount --bind "$root/sys/class" /sys/class
mount --bind "$root/tmp" /tmp
mount --bind "$root/etc" /etc
mount --bind "$root/run" /run

# --no-mtab: mount would otherwise leave its lock directory in the covered /run.
n=0
while IFS= read -r path; do
    n=$((n + 1))
    mkdir -p "$path"
    mount --no-mtab --bind "$scratch/kept.d/$n" "$path"
done < "$scratch/kept"

# Refuse to run anything if a real one is still reachable.
while read -r standin target; do
    if ! cmp -s "$scratch/bin/$standin" "$target"; then
        echo "sandbox: $target is not the stand-in" >&2
        exit 111
    fi
done < "$scratch/dangerous"

cd /
PATH=$SANDBOX_PATH
# Without CAP_SYS_BOOT even a program that calls reboot(2) itself fails.
exec setpriv --bounding-set -sys_boot -- "$@"
