#!/usr/bin/env python3
"""Fits the dim and bright reference colours of assets/data/BandColors.json.

For each band, the finder's reference moves along the line from its dim to its bright colour as the
sampled lightness rises (through the lightness response curve). This searches, per band, for the two
ends of that line that keep the camera's view of the band (nominal colour times an exposure of
0.5 to 1.4, clipped and quantised) close to its reference while keeping the other colours of its
table, skin tones and greys far from it, balanced around a target threshold.

    python3 fit_band_references.py [threshold] [iterations] > fitted.json

Prints per band: worst own distance and nearest foreign distances (effective CIELAB distance, as
the finder compares). band_color_distances checks the asset that results.
"""
import json, math, os, random, sys

ASSET = os.path.join(os.path.dirname(__file__), '..', '..', 'assets', 'data', 'BandColors.json')
CURVE = [[0.05, 0.0], [0.75, 1.0]]
EXPOSURES = [0.5 + 0.05 * i for i in range(19)]
SKIN = [(0.96, 0.80, 0.69), (0.88, 0.70, 0.59), (0.78, 0.57, 0.44), (0.65, 0.45, 0.33), (0.48, 0.32, 0.22),
        (0.33, 0.22, 0.15)]
GREYS = [(v / 10,) * 3 for v in range(1, 11)]
TOLERANCE = [2, 2, 2, 1.75, 2 * 1.15, 2 * 1.15, 2 * 1.15, 1.75 * 1.15]


def linear(c):
    return ((c + 0.055) / 1.055) ** 2.4 if c > 0.04045 else c / 12.92


def lab(rgb):
    r, g, b = [linear(c) * 100 for c in rgb]
    x, y, z = (0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
               0.0193 * r + 0.1192 * g + 0.9505 * b)
    f = lambda t: t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
    fx, fy, fz = f(x / 95.047), f(y / 100), f(z / 108.883)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def camera(rgb, exposure):
    return [round(min(1, max(0, c * exposure)) * 255) / 255 for c in rgb]


def curve(t):
    (x0, y0), (x1, y1) = CURVE
    return y0 if t <= x0 else y1 if t >= x1 else y0 + (y1 - y0) * (t - x0) / (x1 - x0)


def distance(low, high, sample, key):
    brightness = sample[0] / 100
    if key >= 4:
        brightness = min(1, max(0, brightness * 0.85))
    g = min(1, max(0, curve(brightness)))
    reference = lab([l + (h - l) * g for l, h in zip(low, high)])
    return math.sqrt(sum((a - b) ** 2 for a, b in zip(reference, sample)) / TOLERANCE[key])


def main():
    threshold = float(sys.argv[1]) if len(sys.argv) > 1 else 18.0
    iterations = int(sys.argv[2]) if len(sys.argv) > 2 else 2500
    asset = json.load(open(ASSET))
    nominal = [c[:3] for c in asset['handColors'] + asset['footColors']]
    fitted = []
    for key in range(8):
        first = 4 if key >= 4 else 0
        own = [lab(camera(nominal[key], e)) for e in EXPOSURES]
        foreign = [lab(camera(nominal[j], e)) for e in EXPOSURES[::2] for j in range(first, first + 4) if j != key]
        foreign += [lab(camera(t, e)) for e in EXPOSURES[::2] for t in SKIN + GREYS]

        def cost(ends):
            worst = max(distance(*ends, s, key) for s in own)
            nearest = min(distance(*ends, s, key) for s in foreign)
            return max(worst / threshold, threshold / max(nearest, 1e-6)), worst, nearest

        best = None
        for seed in range(2):
            rnd = random.Random(seed)
            ends = ([c * 0.55 for c in nominal[key]], [min(1, c * 1.3) for c in nominal[key]])
            score = cost(ends)[0]
            step = 0.15
            for it in range(iterations):
                trial = tuple([min(1, max(0, c + rnd.gauss(0, step))) for c in end] for end in ends)
                trial_score = cost(trial)[0]
                if trial_score < score:
                    ends, score = trial, trial_score
                if it % (iterations // 5) == iterations // 5 - 1:
                    step *= 0.5
            if best is None or score < best[0]:
                best = (score, ends)
        _, worst, nearest = cost(best[1])
        print('band %d: own worst %.2f, nearest foreign %.2f' % (key, worst, nearest), file=sys.stderr)
        fitted.append([[round(c, 3) for c in best[1][0]], [round(c, 3) for c in best[1][1]]])
    json.dump({'curve': CURVE, 'threshold': threshold, 'dimAndBright': fitted}, sys.stdout)


if __name__ == '__main__':
    main()
