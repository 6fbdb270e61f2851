#!/usr/bin/env python3
"""Writes the cut fuzz target's seed inputs into tests/fuzz/seeds/: small shapes we make here,
in the byte layout that tests/fuzz/fuzz_mesh.h describes. Run it again after changing either."""
import itertools
import os

GRID = {-1: 0, -0.5: 1, 0: 2, 0.5: 3, 1: 4, 2: 5}
NAN, INF, MINUS_INF, HUGE, TINY = 244, 245, 246, 240, 242


def encode(level, vertices, faces):
    data = bytearray([level, len(vertices)])
    for v in vertices:
        data += bytes(c if isinstance(c, int) and c >= 240 else GRID[c] for c in v)
    for f in faces:
        data += bytes(f)
    return bytes(data)


CUBE = [(x, y, z) for z in (0, 1) for y in (0, 1) for x in (0, 1)]
CUBE_FACES = [(0, 3, 1), (0, 2, 3), (4, 5, 7), (4, 7, 6), (0, 1, 5), (0, 5, 4),
              (2, 7, 3), (2, 6, 7), (0, 4, 6), (0, 6, 2), (1, 3, 7), (1, 7, 5)]
TETRA = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
TETRA_FACES = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]


def fine_box():
    """A closed box over the grid -1 .. 1 in steps of a half: 96 squares, 192 triangles."""
    steps = [-1, -0.5, 0, 0.5, 1]
    vertices = sorted({p for p in itertools.product(steps, repeat=3) if -1 in p or 1 in p})
    index = {p: i for i, p in enumerate(vertices)}
    faces = []
    for axis in range(3):
        for side in (-1, 1):
            for a, b in itertools.product(range(4), repeat=2):
                def corner(i, j):
                    p = [0, 0, 0]
                    p[axis] = side
                    p[(axis + 1) % 3] = steps[a + i]
                    p[(axis + 2) % 3] = steps[b + j]
                    return index[tuple(p)]
                q = [corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)]
                if side < 0:
                    q.reverse()
                faces += [(q[0], q[1], q[2]), (q[0], q[2], q[3])]
    return vertices, faces


def seeds():
    box, box_faces = fine_box()
    yield "empty", b""
    yield "cube_level_3", encode(3, CUBE, CUBE_FACES)
    yield "tetrahedron_level_0", encode(0, TETRA, TETRA_FACES)
    yield "fine_box_level_6", encode(6, box, box_faces)
    yield "fine_box_level_30", encode(30, box, box_faces)
    yield "cube_with_nan_corner", encode(4, CUBE[:7] + [(NAN, 1, 1)], CUBE_FACES)
    yield "cube_with_infinite_corner", encode(4, CUBE[:7] + [(INF, 1, 1)], CUBE_FACES)
    yield "huge_cube", encode(2, [tuple(HUGE if c else 0 for c in v) for v in CUBE], CUBE_FACES)
    yield "tiny_cube", encode(2, [tuple(TINY if c else 0 for c in v) for v in CUBE], CUBE_FACES)
    yield "cube_with_fin_and_copies", encode(5, CUBE + [(2, 2, 2)], CUBE_FACES + [(0, 1, 8)] + CUBE_FACES[:3])
    # What the fuzzer found, as the unit tests keep it.
    yield "two_triangles_sharing_a_corner", encode(21, [(-1, 2, -0.5), (0.5, 0.5, 2), (0.5, 2, -0.5), (-1, -0.5, -1),
                                                        (-1, -1, -1)], [(0, 1, 2), (3, 2, 4)])
    yield "infinite_corner_on_a_face_of_two_corners", encode(0, [(MINUS_INF, MINUS_INF, -1), (2, HUGE, HUGE)],
                                                              [(0, 0, 1)])
    yield "flat_and_degenerate", encode(7, [(0, 0, 0), (1, 0, 0), (2, 0, 0), (0, 1, 0)],
                                        [(0, 1, 2), (0, 0, 3), (0, 1, 3), (1, 3, 0)])


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
