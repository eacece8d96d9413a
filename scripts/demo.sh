#!/usr/bin/env bash
# The main job: the simulated module. Installs what is missing and builds,
# then runs T6Manager and KBridge in a sandbox (private network and mount
# namespaces, stand-ins for the platform's commands) between a simulated radar
# on the Wi-Fi side and a simulated display on the wired side, prints what the
# display and the radar see, and services the module with t6ctl from the
# display's side. Everything is removed at the end; --keep leaves the network
# up for trying t6ctl by hand until Enter or Ctrl-C. Needs root.
#   scripts/demo.sh [--keep]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "demo.sh needs root: it creates network and mount namespaces" >&2
    exit 1
fi
"$top/scripts/install-deps.sh"
echo "Building (native) ..."
"$top/scripts/build.sh" native >/dev/null
exec python3 "$top/scripts/demo_module.py" "$top/build/bin" "$@"
