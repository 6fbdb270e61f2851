#pragma once
// The halfedge surface mesh that the cut works on.

#include <CGAL/Surface_mesh.h>

#include "util/geometry.h"

typedef CGAL::Surface_mesh<Point3> Mesh;
