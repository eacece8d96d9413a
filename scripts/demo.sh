#!/usr/bin/env bash
# The main job, until the simulated module exists: installs and builds, then
# packs a generated firmware image into an update package with Pakwrap and
# extracts it with Pakunwrap the way the manager does during an update, once
# from a sound package and once from a damaged copy.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" native >/dev/null
bin="$top/build/bin"
work=$(mktemp -d /tmp/vex-demo.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Runs Pakunwrap and shows its result line and exit status.
unwrap() {
    local out status=0
    out=$("$bin/Pakunwrap" "$@") || status=$?
    printf '    %s\n    (exit status %d)\n' "$out" "$status"
}

head -c 3000000 /dev/urandom > "$work/firmware.img"
printf 'release notes\n' > "$work/notes.txt"
echo "Pakwrap: a package with the image (component 12, strip option) and release notes (component 7)"
"$bin/Pakwrap" -o "$work/Update.vpkg" -c 12 -s "$work/firmware.img" -c 7 "$work/notes.txt" | sed 's/^/    /'

echo "Sound package: Pakunwrap -o update.bin -s -c 12 Update.vpkg"
unwrap -o "$work/update.bin" -s -c 12 "$work/Update.vpkg"
if cmp -s "$work/firmware.img" "$work/update.bin"; then
    echo "    update.bin is the original image, byte for byte"
else
    echo "    update.bin differs from the original image" >&2
    exit 1
fi

# One byte of the image, inside a copy of the package, changed.
cp "$work/Update.vpkg" "$work/Damaged.vpkg"
offset=100000
byte=$(od -An -tu1 -j "$offset" -N1 "$work/Damaged.vpkg" | tr -d ' ')
printf "\\$(printf '%03o' $((255 - byte)))" | dd of="$work/Damaged.vpkg" bs=1 seek="$offset" conv=notrunc status=none
echo "Damaged package (byte $offset changed): Pakunwrap -o update2.bin -s -c 12 Damaged.vpkg"
unwrap -o "$work/update2.bin" -s -c 12 "$work/Damaged.vpkg"
if [ -e "$work/update2.bin" ]; then
    echo "    an output file was written from a damaged package" >&2
    exit 1
fi
echo "    no output file written"
