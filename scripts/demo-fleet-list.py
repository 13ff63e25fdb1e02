#!/usr/bin/env python3
"""Adds the demo fleet's members to the console's system list: one system per member
address, its port in the system's section, the member's name as description."""
import ipaddress
import sys

path, count, first_address, first_port = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
with open(path, encoding="latin-1") as f:
    lines = f.read().splitlines()

# The section "System List": the keys it has and where it ends (the first one counts).
start = next((i for i, l in enumerate(lines) if l.strip().lower() == "[system list]"), None)
if start is None:
    lines += ["", "[System List]"]
    start = len(lines) - 1
end = next((i for i in range(start + 1, len(lines)) if lines[i].lstrip().startswith("[")), len(lines))
names = {}
for l in lines[start + 1:end]:
    key, _, value = l.partition("=")
    if key.strip().lower().startswith("server"):
        names[value.strip()] = key
used = len(names)
added = []
for i in range(count):
    address = str(ipaddress.IPv4Address(first_address) + i)
    if address in names:
        continue
    added += [f"Server{used}={address}", f"Desc{used}=UPS-{i + 1:03d}"]
    used += 1
    lines.append("")
    lines += [f"[{address}]", f"Connect Port={first_port + i}"]
lines[end:end] = added
with open(path, "w", encoding="latin-1") as f:
    f.write("\n".join(lines) + "\n")
