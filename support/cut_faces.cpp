// Measures of a cut's caps. Crossing and inside are decided with exact predicates. Faces that share
// a corner or an edge of the welded piece only touch; faces that meet where the piece is not a
// manifold are split apart, and count as crossing where they touch.

#include "cut_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include "piece_shapes.h"

namespace Util {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
typedef CGAL::Epick::Point_3 ExactPoint;
typedef CGAL::Epick::Vector_3 ExactVector;
typedef CGAL::Surface_mesh<ExactPoint> ExactMesh;
typedef std::array<unsigned int, 3> Triangle;

ExactPoint exact(const aiVector3D& p)
{
  return ExactPoint(p.x, p.y, p.z);
}

// The triangles over the corners as a surface mesh. A triangle whose corners were welded into
// fewer than three is no polygon and is left out; edges and corners where the triangles do not
// make a manifold are split, so that the mesh can be built (their faces then count as crossing
// where they touch).
ExactMesh mesh_of(const std::vector<aiVector3D>& corners, const std::vector<Triangle>& triangles)
{
  std::vector<ExactPoint> points;
  std::map<unsigned int, std::size_t> local;  // corner -> point
  std::vector<std::array<std::size_t, 3>> polygons;
  for (const Triangle& t : triangles) {
    if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) continue;
    std::array<std::size_t, 3> polygon;
    for (int k = 0; k < 3; ++k) {
      const auto found = local.emplace(t[k], points.size());
      if (found.second) points.push_back(exact(corners[t[k]]));
      polygon[k] = found.first->second;
    }
    polygons.push_back(polygon);
  }
  PMP::orient_polygon_soup(points, polygons);
  ExactMesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
  return mesh;
}

ExactMesh model_mesh(const aiMesh* model)
{
  const LabelledTriangles triangles = triangles_of_mesh(model);
  return mesh_of(triangles.corners, triangles.triangles);
}

// Faces without area are left out: the test would report each of them as crossing itself.
bool crosses_itself(const ExactMesh& mesh)
{
  std::vector<ExactMesh::Face_index> faces;
  for (ExactMesh::Face_index f : mesh.faces()) {
    if (!PMP::is_degenerate_triangle_face(f, mesh)) faces.push_back(f);
  }
  return PMP::does_self_intersect(faces, mesh);
}

std::size_t crossing_pieces(const LabelledTriangles& cut, std::size_t pieces)
{
  std::vector<std::vector<Triangle>> triangles(pieces);
  for (std::size_t t = 0; t < cut.triangles.size(); ++t) triangles[cut.piece[t]].push_back(cut.triangles[t]);
  return std::count_if(triangles.begin(), triangles.end(), [&cut](const std::vector<Triangle>& piece) {
    return crosses_itself(mesh_of(cut.corners, piece));
  });
}

std::size_t outside_caps(const LabelledTriangles& cut, const ExactMesh& model)
{
  const CGAL::Side_of_triangle_mesh<ExactMesh, CGAL::Epick> side(model);
  std::size_t outside = 0;
  for (std::size_t t = 0; t < cut.triangles.size(); ++t) {
    if (!cut.cap[t]) continue;
    const Triangle& c = cut.triangles[t];
    const ExactPoint centroid =
        CGAL::centroid(exact(cut.corners[c[0]]), exact(cut.corners[c[1]]), exact(cut.corners[c[2]]));
    outside += side(centroid) == CGAL::ON_BOUNDED_SIDE ? 0 : 1;
  }
  return outside;
}

// The triangle turned so that its lowest corner comes first: one key for each of its windings.
Triangle turned(Triangle t)
{
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

Triangle reversed(const Triangle& t)
{
  return turned({t[0], t[2], t[1]});
}

// Per cap triangle as wound: the pieces that hold it among their caps.
typedef std::map<Triangle, std::set<std::size_t>> Holders;

Holders cap_holders(const LabelledTriangles& cut)
{
  Holders holders;
  for (std::size_t t = 0; t < cut.triangles.size(); ++t) {
    if (cut.cap[t]) holders[turned(cut.triangles[t])].insert(cut.piece[t]);
  }
  return holders;
}

// The pieces but `piece` that hold the triangle reversed among their caps.
std::vector<std::size_t> other_holders(const Holders& holders, const Triangle& t, std::size_t piece)
{
  std::vector<std::size_t> others;
  const auto found = holders.find(reversed(t));
  if (found == holders.end()) return others;
  std::copy_if(found->second.begin(), found->second.end(), std::back_inserter(others),
               [piece](std::size_t j) { return j != piece; });
  return others;
}

struct SharedFace {
  double area = 0;
  ExactVector vector_area = CGAL::NULL_VECTOR;
};

void add_folds(const std::map<std::pair<std::size_t, std::size_t>, SharedFace>& shared, double cap_area,
               CutFaces& faces)
{
  double weighted = 0, area = 0;
  for (const auto& [pieces, face] : shared) {
    if (face.area < 1e-6 * cap_area) continue;
    const double spread = std::sqrt(face.vector_area.squared_length());
    // A face that closes on itself, held both ways, folds without end: the worst, but no number
    // to weigh into the mean.
    if (!(spread > 0)) {
      faces.worst_fold = std::numeric_limits<double>::infinity();
      continue;
    }
    const double fold = face.area / spread;
    weighted += face.area * fold;
    area += face.area;
    faces.worst_fold = std::max(faces.worst_fold, fold);
    ++faces.shared_faces;
  }
  if (area > 0) faces.fold = weighted / area;
}

ExactVector vector_area(const LabelledTriangles& mesh, const Triangle& t)
{
  const ExactPoint a = exact(mesh.corners[t[0]]);
  return 0.5 * CGAL::cross_product(exact(mesh.corners[t[1]]) - a, exact(mesh.corners[t[2]]) - a);
}

// Gathers each cap triangle into the faces it shares with the pieces that hold it reversed.
void add_shared_faces(const LabelledTriangles& cut, CutFaces& faces)
{
  const Holders holders = cap_holders(cut);
  std::map<std::pair<std::size_t, std::size_t>, SharedFace> shared;  // by the pieces, lower first
  double cap_area = 0;
  for (std::size_t t = 0; t < cut.triangles.size(); ++t) {
    if (!cut.cap[t]) continue;
    const ExactVector along = vector_area(cut, cut.triangles[t]);
    const double area = std::sqrt(along.squared_length());
    cap_area += area;
    const std::size_t i = cut.piece[t];
    const std::vector<std::size_t> others = other_holders(holders, cut.triangles[t], i);
    faces.single += others.size() == 1 ? 0 : 1;
    for (std::size_t j : others) {
      if (i > j) continue;
      SharedFace& face = shared[{i, j}];
      face.area += area;
      face.vector_area = face.vector_area + along;
    }
  }
  add_folds(shared, cap_area, faces);
}

}  // namespace

ModelSurface model_surface(const aiMesh* model)
{
  const ExactMesh mesh = model_mesh(model);
  return {CGAL::is_closed(mesh), crosses_itself(mesh)};
}

CutFaces cut_faces(const aiScene* cut, const aiMesh* model)
{
  const LabelledTriangles triangles = triangles_of_cut(cut, true);
  CutFaces faces;
  faces.caps = std::count(triangles.cap.begin(), triangles.cap.end(), true);
  faces.crossing = crossing_pieces(triangles, cut->mRootNode->mNumChildren);
  const ExactMesh surface = model_mesh(model);
  faces.model_closed = CGAL::is_closed(surface);
  if (faces.model_closed) faces.outside = outside_caps(triangles, surface);
  add_shared_faces(triangles, faces);
  return faces;
}

}  // namespace Util
