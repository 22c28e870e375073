#!/usr/bin/env python3
"""Prints the whole directions of renderer/arcs.cpp (whole_directions).

For each whole degree e from 1 to 44 it finds, from the continued fraction
of tan e worked out to 80 digits, the two neighbours a/c < tan e < b/d among
the fractions whose denominators are at most N = 2^31 - 1, checks that they
are neighbours (b c - a d = 1) with c + d > N, and prints their mediant
(a + b) / (c + d) as the direction {c + d, a + b}.

    tools/arc_directions.py        (needs the mpmath package)
"""
import sys

try:
    from mpmath import mp, mpf, pi, tan
except ImportError:
    sys.exit("arc_directions.py: needs the mpmath package (pip install mpmath)")

N = 2**31 - 1
mp.dps = 80


def neighbours(x):
    """The fractions next to x, below and above, with denominators <= N."""
    p0, q0, p1, q1 = 0, 1, 1, 0
    y = x
    while True:
        a = int(mp.floor(y))
        p2, q2 = a * p1 + p0, a * q1 + q0
        if q2 > N:
            j = (N - q0) // q1
            pair = [(p0 + j * p1, q0 + j * q1), (p1, q1)]
            pair.sort(key=lambda f: mpf(f[0]) / f[1])
            return pair
        p0, q0, p1, q1 = p1, q1, p2, q2
        y = 1 / (y - a)


def main():
    entries = ["{1, 0}"]
    for e in range(1, 45):
        t = tan(mpf(e) * pi / 180)
        (a, c), (b, d) = neighbours(t)
        if not (b * c - a * d == 1 and c <= N and d <= N and c + d > N):
            sys.exit(f"arc_directions.py: no neighbours found for {e} degrees")
        if not mpf(a) / c < t < mpf(b) / d:
            sys.exit(f"arc_directions.py: tan {e} lies outside its neighbours")
        entries.append(f"{{{c + d}u, {a + b}u}}")
    entries.append("{1, 1}")
    print(",\n".join(entries))


if __name__ == "__main__":
    main()
