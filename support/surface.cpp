/*
 * Runs the cut's own surface builder and keeps only the mesh.
 */
#include "surface.h"

#include "cut/surface.h"

namespace Util {

Mesh surface_of(const aiMesh* source)
{
  return Cut::build_surface(source).mesh;
}

}  // namespace Util
