#pragma once
// The geometry library's kernel: the points, vectors and rotations that the game computes with in
// double precision.

#include <CGAL/Simple_cartesian.h>

#include "arcball/cgalUtil.h"

typedef CGAL::Simple_cartesian<double> Kernel;
typedef Kernel::Point_2 Point2;
typedef Kernel::Point_3 Point3;
typedef Kernel::Vector_3 Vector3;
typedef Rotation_3<Kernel> Rotation3;
