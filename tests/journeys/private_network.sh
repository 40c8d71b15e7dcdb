#!/bin/sh
# Runs the journeys in a network of their own where the system allows one: the program talks to
# the address built into it (127.0.0.1:8787), which there no other server on the machine holds.
#   private_network.sh <test program> [arguments]
if unshare -rn true 2>/dev/null; then
  exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
