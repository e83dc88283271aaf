#!/usr/bin/env python3
"""Draws the include graph between the source folders: one arrow per pair of folders, with the
number of #include lines behind it. Arrows into app/ from any other folder climb back up, and
two folders that include each other are no floors of one house.

  house.py [ROOT [FOLDER...]]   exits 1 when an arrow from one of the FOLDERs (all but app/
                                when none is named) climbs back up to app/"""
import collections
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
folders = ["app", "document", "search", "appearance", "editor", "core"]
checked = set(sys.argv[2:]) or set(folders) - {"app"}
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"')
arrows = collections.Counter()
for folder in folders:
    for path in sorted((root / folder).rglob("*.[ch]*")):
        for line in path.read_text(encoding="utf-8").splitlines():
            m = include.match(line)
            if m and m.group(1) != folder and m.group(1) in folders:
                arrows[(folder, m.group(1))] += 1
present = [f for f in folders if (root / f).is_dir()]
print("folders:", " ".join(f + "/" for f in present))
climbing = 0
checked_climbing = 0
for (src, dst), n in sorted(arrows.items(), key=lambda a: (present.index(a[0][0]), present.index(a[0][1]))):
    up = dst == "app"
    climbing += up
    checked_climbing += up and src in checked
    print(f"  {src + '/':12} -> {dst + '/':12} {n:3} include lines{'   <- climbs back up' if up else ''}")
both_ways = sorted({tuple(sorted(pair, key=present.index)) for pair in arrows if pair[::-1] in arrows})
for a, b in both_ways:
    print(f"  {a}/ and {b}/ include each other")
print(f"{len(arrows)} arrows, {climbing} climbing back up to app/, {len(both_ways)} pairs both ways")
sys.exit(1 if checked_climbing else 0)
