#!/bin/bash
# A network printer on loopback for trying the monitor by hand: the virtual
# printer (raw port, status block, SNMP state) and snmpd answering for it
# through the virtual printer's snmp-agent mode. Prints the ports and the
# environment to use, and stops both on Ctrl-C.
#
#   tests/support/network_printer.sh BUILD_DIR [COMMUNITY]
#
# Then, in another shell (after `prnhost install` and a printer on the
# Standard TCP/IP port "IP_127.0.0.1" with the raw port shown):
#   export QV_SNMP_PORT=<snmp port shown>
#   prnhost send --printer "QV Net" report.ps
set -euo pipefail
build=${1:?usage: network_printer.sh BUILD_DIR [COMMUNITY]}
community=${2:-public}
folder=$(mktemp -d /tmp/qv-netprinter.XXXXXX)
free_port() { python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
snmp_port=$(free_port)
raw_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
state="$folder/snmp-state"
cat > "$folder/snmpd.conf" <<CONF
agentaddress udp:127.0.0.1:$snmp_port
rocommunity $community 127.0.0.1
pass_persist .1.3.6.1.4.1.32473.8 $build/host/prnvprinter snmp-agent $state
override 1.3.6.1.2.1.43.5.1.1.10.1 integer 1
CONF
"$build/host/prnvprinter" --raw "127.0.0.1:$raw_port" --status-block --snmp-state "$state" --capture "$folder" &
printer=$!
SNMP_PERSISTENT_DIR="$folder" MIBS= snmpd -f -C -c "$folder/snmpd.conf" -Lf "$folder/snmpd.log" -p "$folder/snmpd.pid" &
agent=$!
trap 'kill $printer $agent 2>/dev/null; wait 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do
  if MIBS= snmpget -v2c -c "$community" -t 0.3 -r 0 -On "127.0.0.1:$snmp_port" 1.3.6.1.2.1.1.3.0 >/dev/null 2>&1; then break; fi
  sleep 0.1
done
echo "raw port 127.0.0.1:$raw_port"
echo "snmp port 127.0.0.1:$snmp_port (export QV_SNMP_PORT=$snmp_port)"
echo "files in $folder"
wait
