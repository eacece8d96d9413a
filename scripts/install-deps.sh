#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and the
# demo need. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ make
    libgtest-dev googletest
    catch
    valgrind
    shellcheck
    clang libclang-rt-14-dev
    g++-mips-linux-gnu qemu-user-static
    iproute2 iputils-ping wget socat python3 procps time util-linux mount bsdutils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
