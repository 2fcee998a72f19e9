#!/usr/bin/env bash
# Shows that the suite waits on nothing the machine provides but its processors, its disks and
# loopback: runs the tests three times on the checked build (build/test, which ./scripts/test.sh
# builds) and prints each run's time.
#   1. as the machine is;
#   2. in a network namespace that has nothing but loopback: no network and no name server;
#   3. in a network namespace whose name server is a socket on loopback that reads every query and
#      never answers, with the tests' network guard off, so that a name look-up would wait there
#      (5 s and more each) instead of being refused; the queries it received are counted, and any
#      fails the run.
# Arguments go to ctest and choose the tests (`./scripts/net-proof.sh -E '^test_app'`); without
# them, every test runs. Needs root (network namespaces), `ip`, `unshare` and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/test"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no checked build in $build: run ./scripts/test.sh first" >&2; exit 1; }
jobs="${COMIC_TEST_JOBS:-$(( $(nproc) * 2 ))}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest_args=(--output-on-failure -j "$jobs" "$@")
logs="$build/net-proof"
mkdir -p "$logs"
failed=0

# Runs ctest through `$@` (the way into the namespace), its output in $logs/NAME.log; prints the time.
run() {
  local name="$1"; shift
  local started=$SECONDS status=0
  "$@" >"$logs/$name.log" 2>&1 || status=$?
  printf '%-28s %5d s  %s\n' "$name" $(( SECONDS - started )) \
    "$([ "$status" -eq 0 ] && echo passed || echo "FAILED (status $status, see $logs/$name.log)")"
  [ "$status" -eq 0 ] || failed=1
}

run "as-the-machine-is" sh -c 'cd "$1" && shift && exec ctest "$@"' sh "$build" "${ctest_args[@]}"

run "loopback-only" unshare --net sh -c 'ip link set lo up && cd "$1" && shift && exec ctest "$@"' \
  sh "$build" "${ctest_args[@]}"

# A namespace of its own whose resolv.conf names the silent server (`ip netns exec` puts
# /etc/netns/NAME/resolv.conf in place of /etc/resolv.conf).
namespace="comic-silent-dns-$$"
cleanup() {
  ip netns delete "$namespace" 2>/dev/null || true
  rm -rf "/etc/netns/$namespace"
}
trap cleanup EXIT
mkdir -p "/etc/netns/$namespace"
echo "nameserver 127.0.0.53" >"/etc/netns/$namespace/resolv.conf"
ip netns add "$namespace"
queries="$logs/silent-name-server.queries"
rm -f "$queries"
silent_server='
import select, socket, sys
count_file = sys.argv[1]
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(("127.0.0.53", 53))
tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
tcp.bind(("127.0.0.53", 53))
tcp.listen(64)
held, count = [], 0
open(count_file, "w").write("0\n")
while True:
    ready, _, _ = select.select([udp, tcp], [], [])
    for s in ready:
        if s is udp:
            s.recvfrom(4096)
        else:
            held.append(s.accept()[0])  # kept open, never answered
        count += 1
        open(count_file, "w").write("%d\n" % count)
'
run "silent-name-server" ip netns exec "$namespace" sh -c '
  ip link set lo up
  python3 -c "$1" "$2" & server=$!
  while [ ! -s "$2" ]; do sleep 0.1; done
  cd "$3" && shift 3
  status=0
  COMIC_NET_GUARD=off ctest "$@" || status=$?
  kill "$server"
  exit "$status"' sh "$silent_server" "$queries" "$build" "${ctest_args[@]}"
echo "queries the silent name server received: $(cat "$queries" 2>/dev/null || echo '?')"
[ "$(cat "$queries" 2>/dev/null)" = "0" ] || failed=1
exit "$failed"
