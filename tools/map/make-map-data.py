#!/usr/bin/env python3
"""Makes data/map-coast.txt, the coast and lakes of the route's region, from GSHHG through GMT.

GMT dumps GSHHG's shorelines as segments cut at its bins; they are joined here, the coast is
closed along the region's frame into land polygons, every ring is simplified, and the result is
written one ring a line. Run tools/map/make-map-data.sh, which installs nothing and needs
Debian's gmt and gmt-gshhg-high.
"""
import math
import subprocess
import sys

WEST, EAST, SOUTH, NORTH = 133.0, 142.0, 32.6, 37.8
# Points that must come out as land and as sea: the closing's direction is checked on them.
LAND = [(138.7274, 35.3606), (136.9066, 35.1815), (135.5, 34.9)]  # Fuji, Nagoya, Kyoto-ish
SEA = [(137.5, 34.3), (139.4, 34.6), (136.0, 36.5)]  # 遠州灘, 相模湾, 若狭湾の沖
TOLERANCE = 0.0008  # degrees, about 80 m: finer than the map shows at its closest zoom
EPS = 1e-6


def shorelines(resolution, min_area):
    out = subprocess.run(
        ["gmt", "coast", f"-R{WEST}/{EAST}/{SOUTH}/{NORTH}", f"-D{resolution}", "-W", "-M",
         f"-A{min_area}"], check=True, capture_output=True, text=True).stdout
    segments, level, points = [], None, []
    for line in out.splitlines():
        if line.startswith(">"):
            if points:
                segments.append((level, points))
            level = int(line.rsplit("Level", 1)[1].split()[0])
            points = []
        elif line.strip():
            lon, lat = map(float, line.split()[:2])
            points.append((lon, lat))
    if points:
        segments.append((level, points))
    return segments


def key(p):
    return (round(p[0], 5), round(p[1], 5))


def joined(segments):
    """Chains of segments of one level whose ends meet: closed rings and open lines."""
    rings, lines = [], []
    pool = [list(points) for points in segments]
    while pool:
        chain = pool.pop()
        grown = True
        while grown and key(chain[0]) != key(chain[-1]):
            grown = False
            for i, other in enumerate(pool):
                if key(other[0]) == key(chain[-1]):
                    chain += other[1:]
                elif key(other[-1]) == key(chain[0]):
                    chain = other[:-1] + chain
                elif key(other[-1]) == key(chain[-1]):
                    chain += other[::-1][1:]
                elif key(other[0]) == key(chain[0]):
                    chain = other[::-1][:-1] + chain
                else:
                    continue
                pool.pop(i)
                grown = True
                break
        (rings if key(chain[0]) == key(chain[-1]) else lines).append(chain)
    return rings, lines


def around(p):
    """Where a point on the frame lies along it, counter-clockwise from the south-west corner."""
    x, y = p
    if abs(y - SOUTH) < EPS:
        return (x - WEST) / (EAST - WEST)
    if abs(x - EAST) < EPS:
        return 1 + (y - SOUTH) / (NORTH - SOUTH)
    if abs(y - NORTH) < EPS:
        return 2 + (EAST - x) / (EAST - WEST)
    if abs(x - WEST) < EPS:
        return 3 + (NORTH - y) / (NORTH - SOUTH)
    raise ValueError(f"a coast line ends inside the region at {p}")


CORNERS = [(0.0, (WEST, SOUTH)), (1.0, (EAST, SOUTH)), (2.0, (EAST, NORTH)), (3.0, (WEST, NORTH))]


def frame_between(a, b, forward):
    """The frame's corners passed going from position a to position b."""
    if forward:
        span = (b - a) % 4
        return [c for t, c in sorted(CORNERS, key=lambda tc: (tc[0] - a) % 4)
                if 0 < (t - a) % 4 < span]
    span = (a - b) % 4
    return [c for t, c in sorted(CORNERS, key=lambda tc: (a - tc[0]) % 4)
            if 0 < (a - t) % 4 < span]


def closed_along_frame(lines, forward):
    rings, left = [], list(lines)
    while left:
        ring = list(left.pop(0))
        start = around(ring[0])
        while True:
            end = around(ring[-1])
            # The next line start met going along the frame from this end, or this ring's own.
            gap = (lambda t: (t - end) % 4) if forward else (lambda t: (end - t) % 4)
            candidates = [(gap(around(l[0])), i) for i, l in enumerate(left)]
            own = gap(start)
            best = min(candidates, default=(math.inf, -1))
            ring += frame_between(end, start if own <= best[0] else around(left[best[1]][0]),
                                  forward)
            if own <= best[0]:
                ring.append(ring[0])
                break
            ring += left.pop(best[1])
        rings.append(ring)
    return rings


def inside(p, ring):
    x, y = p
    hit = False
    for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def simplified(points):
    """Douglas–Peucker, iteratively; the ring's first and last points stay."""
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        a, b = stack.pop()
        (x1, y1), (x2, y2) = points[a], points[b]
        dx, dy = x2 - x1, y2 - y1
        length = math.hypot(dx, dy)
        far, at = 0.0, -1
        for i in range(a + 1, b):
            x, y = points[i]
            d = (abs(dy * (x - x1) - dx * (y - y1)) / length if length > 0
                 else math.hypot(x - x1, y - y1))
            if d > far:
                far, at = d, i
        if far > TOLERANCE:
            keep[at] = True
            stack += [(a, at), (at, b)]
    return [p for p, k in zip(points, keep) if k]


def main(out_path):
    segments = shorelines("h", 1)
    by_level = {}
    for level, points in segments:
        by_level.setdefault(level, []).append(points)
    written = []
    for level in sorted(by_level):
        rings, lines = joined(by_level[level])
        if lines and level != 1:
            # A lake the frame cuts (Kasumigaura, at the east edge) is closed along the edge.
            rings += [line + [line[0]] for line in lines if int(around(line[0])) ==
                      int(around(line[-1]))]
        elif lines:
            for forward in (True, False):
                land = rings + closed_along_frame(lines, forward)
                if all(any(inside(p, r) for r in land) for p in LAND) and \
                        not any(any(inside(p, r) for r in land) for p in SEA):
                    rings = land
                    break
            else:
                raise ValueError("the coast closes neither way round")
        kind = "land" if level in (1, 3) else "lake"
        for ring in rings:
            ring = simplified(ring)
            if len(ring) >= 4:
                written.append((level, kind, ring))
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("# The coast and lakes of the route's region, one ring a line: its kind (land, "
                  "lake), its level (1 land, 2 lake, 3 island in a lake, 4 pond),\n"
                  "# then longitude,latitude pairs. From GSHHG (LGPL) through GMT by "
                  "tools/map/make-map-data.py; do not edit.\n")
        for level, kind, ring in written:
            out.write(f"{kind} {level} " + " ".join(f"{x:.4f},{y:.4f}" for x, y in ring) + "\n")
    print(f"{out_path}: {len(written)} rings, {sum(len(r) for _, _, r in written)} points")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/map-coast.txt")
