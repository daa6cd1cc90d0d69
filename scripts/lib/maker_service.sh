# Sourced by the scripts that run the program against a local stand-in of the maker's service.

# start_maker_service PROGRAM MEDIA CATALOGUE SALT: starts the service, which picks a free
# loopback port and says which; sets maker_pid (the caller stops it) and maker_port.
start_maker_service() {
  local portfile
  portfile=$(mktemp)
  "$1" --media "$2" --catalogue "$3" --salt "$4" >"$portfile" &
  maker_pid=$!
  for _ in $(seq 100); do grep -q '^port ' "$portfile" && break; sleep 0.1; done
  maker_port=$(sed -n 's/^port //p' "$portfile")
  rm -f "$portfile"
  [ -n "$maker_port" ] || { echo "the maker's service did not start" >&2; return 1; }
}
