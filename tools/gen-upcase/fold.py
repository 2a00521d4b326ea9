#!/usr/bin/env python3
"""Folds upcase.txt (pairs 'unit upper' in hex) into the run table sys/UpcaseTable.inc."""
import sys
items = [tuple(int(x, 16) for x in line.split()) for line in open(sys.argv[1])]
runs, i = [], 0
while i < len(items):
    c, u = items[i]
    d = u - c
    for step in (1, 2):
        j = i
        while j + 1 < len(items) and items[j + 1][0] == items[j][0] + step and items[j + 1][1] - items[j + 1][0] == d:
            j += 1
        if j > i:
            break
    runs.append((c, items[j][0], d, step if j > i else 1))
    i = j + 1
print("// Generated from Wine's RtlUpcaseUnicodeChar (the registry's case rule) by tools/gen-upcase.")
print("// Each row: first unit, last unit, offset to add, step between units that map.")
for r in runs:
    print("{0x%04X, 0x%04X, %d, %d}," % r)
