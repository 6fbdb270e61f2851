// Cutting the model's first mesh into segments by its shape diameter function.
// This is the only file that includes the segmentation library: it is slow to compile.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <queue>
#include <thread>
#include <tuple>
#include <unordered_map>

#include <CGAL/Orthogonal_incremental_neighbor_search.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Search_traits_adapter.h>
#include <CGAL/mesh_segmentation.h>
#include <CGAL/property_map.h>
#include <boost/iterator/counting_iterator.hpp>

#include "util.h"

namespace {

typedef Mesh::Face_index Face;
typedef Mesh::Property_map<Face, double> SdfMap;
typedef Mesh::Property_map<Face, std::size_t> SegmentMap;

const double CONE_ANGLE = 2.0943951023931953;  // 120 degrees
const std::size_t CLUSTERS = 20;
// Each ray costs a cast per face, so a large level would take hours; beyond this many rays the
// shape diameter barely changes.
const std::size_t MAX_RAYS = 25;
const std::size_t MAX_SEGMENTS = 255;  // piece ids live in an 8-bit stencil buffer
// Finer smoothing values to fall back on when the level's own gives a single segment.
const double FINE_SMOOTHING[] = {0.1, 0.0};

Util::CutTimes times;

// Runs `step`, adding its duration in seconds to `total`.
template <class Step>
auto timed(double& total, Step step)
{
  const auto start = std::chrono::steady_clock::now();
  struct Add {
    double& total;
    std::chrono::steady_clock::time_point start;
    ~Add() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
  } add{total, start};
  return step();
}

// The surface mesh of the source mesh, and how its faces map back.
struct Surface {
  Mesh mesh;
  std::vector<unsigned int> source_face;  // per surface face, in order: the source face it is
  std::vector<unsigned int> refused;      // source faces the surface mesh would not take
  std::vector<unsigned int> welded;       // per source vertex: its vertex in the surface mesh
};

bool has_polygon(const aiMesh* mesh)
{
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    if (mesh->mFaces[f].mNumIndices >= 3) return true;
  }
  return false;
}

// The import's clean-up can put a mesh of points or lines first.
const aiMesh* first_polygon_mesh(const aiScene* scene)
{
  for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
    if (has_polygon(scene->mMeshes[i])) return scene->mMeshes[i];
  }
  return nullptr;
}

// Not-a-number counts as equal to itself and above every number, so that sorting stays well
// defined whatever the file holds.
bool less_position(const aiVector3D& a, const aiVector3D& b)
{
  const auto key = [](const aiVector3D& v) {
    return std::make_tuple(std::isnan(v.x), v.x, std::isnan(v.y), v.y, std::isnan(v.z), v.z);
  };
  return key(a) < key(b);
}

bool is_finite(const Point3& p)
{
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// Some formats (STL) give every triangle its own corners: weld them by exact position so the
// surface is cut as the closed shape it is, not as a soup of loose triangles.
void add_welded_vertices(const aiMesh* source, Surface& surface)
{
  std::vector<unsigned int> order(source->mNumVertices);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [source](unsigned int a, unsigned int b) {
    return less_position(source->mVertices[a], source->mVertices[b]);
  });
  surface.welded.assign(source->mNumVertices, 0);
  for (size_t k = 0; k < order.size(); ++k) {
    const aiVector3D& v = source->mVertices[order[k]];
    if (k == 0 || less_position(source->mVertices[order[k - 1]], v)) {
      surface.mesh.add_vertex(Point3(v.x, v.y, v.z));
    }
    surface.welded[order[k]] = static_cast<unsigned int>(surface.mesh.number_of_vertices() - 1);
  }
}

// The surface mesh takes only triangles with three distinct corners that keep it manifold.
bool add_triangle(const aiFace& face, Surface& surface)
{
  if (face.mNumIndices != 3) return false;
  const Mesh::Vertex_index a(surface.welded[face.mIndices[0]]);
  const Mesh::Vertex_index b(surface.welded[face.mIndices[1]]);
  const Mesh::Vertex_index c(surface.welded[face.mIndices[2]]);
  if (a == b || b == c || a == c) return false;
  // A corner at infinity or not a number has no place for the library's rays to meet: they fail
  // its assertions, and its graph cut never ends.
  if (!is_finite(surface.mesh.point(a)) || !is_finite(surface.mesh.point(b)) || !is_finite(surface.mesh.point(c))) {
    return false;
  }
  // A triangle of no area has no shape diameter: the library's rays would crash on it.
  if (CGAL::collinear(surface.mesh.point(a), surface.mesh.point(b), surface.mesh.point(c))) return false;
  return surface.mesh.add_face(a, b, c) != Mesh::null_face();
}

void build_surface(const aiMesh* source, Surface& surface)
{
  add_welded_vertices(source, surface);
  for (unsigned int f = 0; f < source->mNumFaces; ++f) {
    if (add_triangle(source->mFaces[f], surface)) {
      surface.source_face.push_back(f);
    } else {
      surface.refused.push_back(f);
    }
  }
}

Point3 centroid(const Mesh& mesh, Face f)
{
  const Mesh::Halfedge_index h = mesh.halfedge(f);
  return CGAL::centroid(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)), mesh.point(mesh.target(mesh.next(h))));
}

double area(const Mesh& mesh, Face f)
{
  const Mesh::Halfedge_index h = mesh.halfedge(f);
  return std::sqrt(CGAL::squared_area(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)),
                                      mesh.point(mesh.target(mesh.next(h)))));
}

// Face centroids in a tree, for the nearest face of another segment where no edge is shared.
class NearestFaces {
 public:
  explicit NearestFaces(const std::vector<Point3>& centre)
      : _centre(centre),
        _tree(boost::counting_iterator<std::size_t>(0), boost::counting_iterator<std::size_t>(centre.size()),
              Tree::Splitter(), Traits(PointMap(centre.data())))
  {
  }

  // The first face nearest to `from` (by centroid) for which `other` holds, with its squared
  // distance; none when no face qualifies.
  template <class Other>
  std::pair<std::size_t, double> nearest(std::size_t from, Other other) const
  {
    Search search(_tree, _centre[from], 0.0, true, Search::Distance(PointMap(_centre.data())));
    for (auto it = search.begin(); it != search.end(); ++it) {
      if (other(it->first)) return {it->first, it->second};
    }
    return {NONE, std::numeric_limits<double>::infinity()};
  }

  static constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

 private:
  typedef CGAL::Pointer_property_map<Point3>::const_type PointMap;
  typedef CGAL::Search_traits_adapter<std::size_t, PointMap, CGAL::Search_traits_3<Kernel>> Traits;
  typedef CGAL::Orthogonal_incremental_neighbor_search<Traits> Search;
  typedef Search::Tree Tree;

  const std::vector<Point3>& _centre;
  Tree _tree;
};

// The segments of the surface, merged and split until the count is right and none is a crumb.
// Segments are numbered as they come; a merged one is left empty.
class Segments {
 public:
  Segments(const Mesh& mesh, const std::vector<std::size_t>& label, const std::vector<double>& sdf)
      : _mesh(mesh), _sdf(sdf), _label(label)
  {
    for (Face f : mesh.faces()) {
      _area.push_back(area(mesh, f));
      _centre.push_back(centroid(mesh, f));
    }
    const std::size_t count = label.empty() ? 0 : *std::max_element(label.begin(), label.end()) + 1;
    _faces.resize(count);
    _size.assign(count, 0);
    _border.resize(count);
    for (std::size_t f = 0; f < label.size(); ++f) {
      _faces[label[f]].push_back(f);
      _size[label[f]] += _area[f];
    }
    for (std::size_t s = 0; s < count; ++s) _alive += _faces[s].empty() ? 0 : 1;
    for (Mesh::Edge_index e : mesh.edges()) {
      if (mesh.is_border(e)) continue;
      const Mesh::Halfedge_index h = mesh.halfedge(e);
      add_border(_label[mesh.face(h)], _label[mesh.face(mesh.opposite(h))]);
    }
  }

  // Exactly `target` segments (or one per face, when the surface has fewer), none under a tenth
  // of the mean segment's area where splitting can avoid it.
  void balance(std::size_t target)
  {
    target = std::min(target, _label.size());
    const double crumb = 0.1 * total_area() / static_cast<double>(target);
    // Each merge of a crumb is paid for by a split; the bound only stops a shape that cannot be
    // split evenly from trading crumbs for ever.
    for (std::size_t round = 0, rounds = 4 * (_faces.size() + target) + 16; round < rounds; ++round) {
      if (_alive > target) {
        merge_away(smallest());
      } else if (_alive < target) {
        if (!split_largest()) break;
      } else if (_size[smallest()] < crumb) {
        merge_away(smallest());
      } else {
        return;
      }
    }
    while (_alive > target) merge_away(smallest());
    while (_alive < target && split_largest()) {
    }
  }

  // Per face, its segment numbered 0, 1, 2 ... in the order of the faces.
  std::vector<std::size_t> labels() const
  {
    std::vector<std::size_t> label = _label;
    compact(label);
    return label;
  }

  static std::size_t compact(std::vector<std::size_t>& label)
  {
    std::unordered_map<std::size_t, std::size_t> renumber;
    for (std::size_t& l : label) l = renumber.emplace(l, renumber.size()).first->second;
    return renumber.size();
  }

 private:
  double total_area() const { return std::accumulate(_size.begin(), _size.end(), 0.0); }

  // Ties go to the lower number, so the same mesh gives the same pieces.
  std::size_t smallest() const
  {
    std::size_t best = NONE;
    for (std::size_t s = 0; s < _faces.size(); ++s) {
      if (!_faces[s].empty() && (best == NONE || _size[s] < _size[best])) best = s;
    }
    return best;
  }

  bool split_largest()
  {
    std::size_t best = NONE;
    for (std::size_t s = 0; s < _faces.size(); ++s) {
      if (_faces[s].size() >= 2 && (best == NONE || _size[s] > _size[best])) best = s;
    }
    if (best == NONE) return false;
    split(best);
    return true;
  }

  void add_border(std::size_t a, std::size_t b, std::size_t edges = 1)
  {
    if (a == b) return;
    _border[a][b] += edges;
    _border[b][a] += edges;
  }

  // The neighbour sharing the most edges; for a shell of its own, the nearest other segment.
  std::size_t neighbour(std::size_t s)
  {
    if (!_border[s].empty()) {
      const auto widest = std::max_element(_border[s].begin(), _border[s].end(), [](const auto& a, const auto& b) {
        return std::tie(a.second, b.first) < std::tie(b.second, a.first);
      });
      return widest->first;
    }
    if (!_nearest) _nearest = std::make_unique<NearestFaces>(_centre);
    std::pair<std::size_t, double> best{NearestFaces::NONE, std::numeric_limits<double>::infinity()};
    const std::vector<std::size_t>& faces = _faces[s];
    const std::size_t samples = std::min<std::size_t>(faces.size(), 8);
    for (std::size_t k = 0; k < samples; ++k) {
      const auto found =
          _nearest->nearest(faces[k * faces.size() / samples], [this, s](std::size_t f) { return _label[f] != s; });
      if (found.second < best.second) best = found;
    }
    return best.first == NearestFaces::NONE ? NONE : _label[best.first];
  }

  void merge_away(std::size_t s)
  {
    const std::size_t into = neighbour(s);
    if (into == NONE) return;
    for (const auto& [other, edges] : _border[s]) {
      _border[other].erase(s);
      if (other != into) add_border(into, other, edges);
    }
    _border[s].clear();
    for (std::size_t f : _faces[s]) _label[f] = into;
    _faces[into].insert(_faces[into].end(), _faces[s].begin(), _faces[s].end());
    std::sort(_faces[into].begin(), _faces[into].end());
    _faces[s].clear();
    _size[into] += _size[s];
    _size[s] = 0;
    --_alive;
  }

  // The face of `faces` whose centroid is farthest from point p; the first of equals.
  std::size_t farthest(const std::vector<std::size_t>& faces, const Point3& p) const
  {
    std::size_t best = faces.front();
    double distance = -1;
    for (std::size_t f : faces) {
      const double d = CGAL::squared_distance(_centre[f], p);
      if (d > distance) {
        distance = d;
        best = f;
      }
    }
    return best;
  }

  // The faces of segment s that edges connect, for the connected part of the largest area.
  std::vector<std::size_t> largest_part(std::size_t s) const
  {
    std::vector<std::size_t> best;
    double best_area = -1;
    std::unordered_map<std::size_t, bool> seen;
    for (std::size_t start : _faces[s]) {
      if (seen[start]) continue;
      std::vector<std::size_t> part{start};
      seen[start] = true;
      double part_area = 0;
      for (std::size_t k = 0; k < part.size(); ++k) {
        part_area += _area[part[k]];
        for (Face n : faces_around_face(_mesh.halfedge(Face(static_cast<Mesh::size_type>(part[k]))), _mesh)) {
          if (n == Mesh::null_face() || _label[n] != s || seen[n]) continue;
          seen[n] = true;
          part.push_back(n);
        }
      }
      if (best.empty() || part_area > best_area) {
        best_area = part_area;
        best = part;
      }
    }
    return best;
  }

  // Two halves of equal area grown from the segment's two far ends: the smaller half always takes
  // the next face, preferring faces whose shape diameter is nearest its seed's, so that the cut
  // follows the shape where the diameter changes and falls midway where it is flat.
  void split(std::size_t s)
  {
    const std::vector<std::size_t> faces = _faces[s];
    // Seeds far apart in the largest connected part: a speck of the segment standing apart must
    // not take a seed and leave the other half with everything.
    const std::vector<std::size_t> part = largest_part(s);
    const std::size_t a = farthest(part, _centre[part.front()]);
    std::size_t b = farthest(part, _centre[a]);
    if (b == a) b = faces.back() == a ? faces.front() : faces.back();
    const std::size_t t = _faces.size();
    _faces.emplace_back();
    _size.push_back(0);
    _border.emplace_back();
    const std::size_t unclaimed = NONE;
    for (std::size_t f : faces) _label[f] = unclaimed;
    typedef std::tuple<double, std::size_t, std::size_t> Entry;  // diameter gap, order, face
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> frontier[2];
    const std::size_t seed[2] = {a, b}, half[2] = {s, t};
    double grown[2] = {0, 0};
    std::size_t order = 0, left = faces.size();
    const auto offer = [&](int side, std::size_t f) {
      const double gap = _sdf.empty() ? 0 : std::fabs(_sdf[f] - _sdf[seed[side]]);
      frontier[side].push({gap, order++, f});
    };
    offer(0, a);
    offer(1, b);
    std::size_t next_unreached = 0;
    while (left > 0) {
      int side = grown[0] <= grown[1] ? 0 : 1;
      if (frontier[side].empty()) side = 1 - side;
      if (frontier[side].empty()) {
        // A part of the segment that no edge connects to the rest: it starts the smaller half.
        while (_label[faces[next_unreached]] != unclaimed) ++next_unreached;
        side = grown[0] <= grown[1] ? 0 : 1;
        offer(side, faces[next_unreached]);
      }
      const std::size_t f = std::get<2>(frontier[side].top());
      frontier[side].pop();
      if (_label[f] != unclaimed) continue;
      _label[f] = half[side];
      grown[side] += _area[f];
      --left;
      for (Face n : faces_around_face(_mesh.halfedge(Face(static_cast<Mesh::size_type>(f))), _mesh)) {
        if (n != Mesh::null_face() && _label[n] == unclaimed) offer(side, n);
      }
    }
    _faces[s].clear();
    for (std::size_t f : faces) _faces[_label[f]].push_back(f);
    _size[s] = grown[0];
    _size[t] = grown[1];
    ++_alive;
    recount_borders(s, t);
  }

  void recount_borders(std::size_t s, std::size_t t)
  {
    for (const auto& entry : _border[s]) _border[entry.first].erase(s);
    _border[s].clear();
    for (std::size_t half : {s, t}) {
      for (std::size_t f : _faces[half]) {
        for (Face n : faces_around_face(_mesh.halfedge(Face(static_cast<Mesh::size_type>(f))), _mesh)) {
          if (n == Mesh::null_face()) continue;
          const std::size_t other = _label[n];
          // An edge between the halves is met from both sides: count it from s's side only.
          if (other == half || (other == s && half == t)) continue;
          add_border(half, other);
        }
      }
    }
  }

  static constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

  const Mesh& _mesh;
  const std::vector<double>& _sdf;               // per face; empty when the shape gave no diameters
  std::vector<std::size_t> _label;               // per face
  std::vector<double> _area;                     // per face
  std::vector<Point3> _centre;                   // per face
  std::vector<std::vector<std::size_t>> _faces;  // per segment, in face order
  std::vector<double> _size;                     // per segment: its area
  std::vector<std::unordered_map<std::size_t, std::size_t>> _border;  // per segment: edges shared
  std::size_t _alive = 0;
  std::unique_ptr<NearestFaces> _nearest;
};

std::size_t distinct_values(const std::vector<double>& values)
{
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return std::unique(sorted.begin(), sorted.end()) - sorted.begin();
}

std::size_t partition(const Mesh& mesh, const SdfMap& sdf, SegmentMap& segment, std::size_t clusters, double smoothing)
{
  return timed(times.segmentation,
               [&] { return CGAL::segmentation_from_sdf_values(mesh, sdf, segment, clusters, smoothing, false); });
}

std::vector<std::size_t> labels_of(const Mesh& mesh, const SegmentMap& segment)
{
  std::vector<std::size_t> label;
  for (Face f : mesh.faces()) label.push_back(segment[f]);
  return label;
}

bool has_inner_edge(const Mesh& mesh)
{
  for (Mesh::Edge_index e : mesh.edges()) {
    if (!mesh.is_border(e)) return true;
  }
  return false;
}

// The library's segmentation by shape diameter, with the level's own smoothing, or finer
// smoothing when that gives fewer than `target` segments. `sdf` receives the diameters; it is
// left empty, and every face is in segment 0, when the shape gives no usable diameters.
std::vector<std::size_t> segment_by_shape(Mesh& mesh, int level, std::size_t target, std::vector<double>& sdf)
{
  std::vector<std::size_t> one_segment(mesh.number_of_faces(), 0);
  SdfMap sdf_map = mesh.add_property_map<Face, double>("f:sdf", 0.0).first;
  SegmentMap segment = mesh.add_property_map<Face, std::size_t>("f:segment", 0).first;
  const std::size_t rays = std::min(static_cast<std::size_t>(level) + 1, MAX_RAYS);
  timed(times.sdf, [&] { Util::sdf_values_on_all_cores(mesh, sdf_map, CONE_ANGLE, rays); });
  for (Face f : mesh.faces()) sdf.push_back(sdf_map[f]);
  // The clustering never returns when asked for more clusters than there are distinct values.
  const std::size_t clusters = std::min(CLUSTERS, distinct_values(sdf));
  if (clusters < 2) {
    sdf.clear();
    return one_segment;
  }
  // Faces that share no edge leave the library's graph cut without edges, and it reads the first
  // of their weights all the same; the diameters still guide the splits.
  if (!has_inner_edge(mesh)) return one_segment;
  std::size_t count = partition(mesh, sdf_map, segment, clusters, 1.1 - level * 0.1);
  for (size_t k = 0; count < target && k < std::size(FINE_SMOOTHING); ++k) {
    count = partition(mesh, sdf_map, segment, clusters, FINE_SMOOTHING[k]);
  }
  return labels_of(mesh, segment);
}

// Exactly `target` segments of the surface faces (one per face when there are fewer faces),
// none a crumb where the shape allows; returns how many.
std::size_t segment_surface(Mesh& mesh, int level, std::size_t target, std::vector<std::size_t>& label)
{
  if (mesh.number_of_faces() == 0) return 0;
  std::vector<double> sdf;
  try {
    label = segment_by_shape(mesh, level, target, sdf);
  } catch (const std::exception&) {
    // The library refused this mesh: the segments are grown without diameters.
    sdf.clear();
    label.assign(mesh.number_of_faces(), 0);
  }
  Segments::compact(label);
  Segments segments(mesh, label, sdf);
  segments.balance(target);
  label = segments.labels();
  return *std::max_element(label.begin(), label.end()) + 1;
}

// A face the surface mesh refused goes with an accepted face that shares a corner position.
std::vector<std::size_t> source_labels(const aiMesh* source, const Surface& surface,
                                       const std::vector<std::size_t>& label)
{
  std::vector<std::size_t> face_segment(source->mNumFaces, 0);
  std::unordered_map<unsigned int, std::size_t> corner_segment;
  for (std::size_t k = 0; k < surface.source_face.size(); ++k) {
    const aiFace& face = source->mFaces[surface.source_face[k]];
    face_segment[surface.source_face[k]] = label[k];
    for (unsigned int c = 0; c < face.mNumIndices; ++c)
      corner_segment.emplace(surface.welded[face.mIndices[c]], label[k]);
  }
  for (unsigned int f : surface.refused) {
    const aiFace& face = source->mFaces[f];
    for (unsigned int c = 0; c < face.mNumIndices; ++c) {
      const auto it = corner_segment.find(surface.welded[face.mIndices[c]]);
      if (it != corner_segment.end()) {
        face_segment[f] = it->second;
        break;
      }
    }
  }
  return face_segment;
}

// For meshes the surface cannot hold at all (identical faces stacked on each other): runs of
// faces in their stored order.
std::size_t split_in_order(std::vector<std::size_t>& face_segment, std::size_t target)
{
  const std::size_t faces = face_segment.size();
  const std::size_t count = std::min(target, faces);
  for (std::size_t f = 0; f < faces; ++f) face_segment[f] = f * count / faces;
  return count;
}

aiMesh* segment_mesh(const aiMesh* source, const std::vector<unsigned int>& faces)
{
  aiMesh* mesh = new aiMesh;
  // Shallow copy: the segment shares every array of the source mesh but the faces.
  std::memcpy(static_cast<void*>(mesh), static_cast<const void*>(source), sizeof(aiMesh));
  mesh->mNumFaces = static_cast<unsigned int>(faces.size());
  mesh->mFaces = new aiFace[faces.size()];
  for (std::size_t j = 0; j < faces.size(); ++j) mesh->mFaces[j] = source->mFaces[faces[j]];
  return mesh;
}

aiNode* segment_node(aiNode* root, unsigned int mesh)
{
  aiNode* node = new aiNode;
  node->mParent = root;
  node->mNumMeshes = 1;
  node->mMeshes = new unsigned int[1]{mesh};
  return node;
}

// Frees the segment's own faces only: its other arrays belong to the source mesh.
void release_segment_mesh(aiMesh* mesh)
{
  aiFace* faces = mesh->mFaces;
  const unsigned int count = mesh->mNumFaces;
  std::memset(static_cast<void*>(mesh), 0, sizeof(aiMesh));
  mesh->mFaces = faces;
  mesh->mNumFaces = count;
  delete mesh;
}

aiScene* segment_scene(const aiScene* source, const aiMesh* cut_mesh, const std::vector<std::size_t>& face_segment,
                       std::size_t count)
{
  std::vector<std::vector<unsigned int>> faces(count);
  for (unsigned int f = 0; f < face_segment.size(); ++f) faces[face_segment[f]].push_back(f);
  aiScene* result = new aiScene;
  // The scene keeps the private record it was made with, so that it can be released whole.
  void* own = result->mPrivate;
  std::memcpy(static_cast<void*>(result), static_cast<const void*>(source), sizeof(aiScene));
  result->mPrivate = own;
  result->mNumMeshes = static_cast<unsigned int>(count);
  result->mMeshes = new aiMesh*[count];
  aiNode* root = new aiNode;
  result->mRootNode = root;
  root->mNumChildren = static_cast<unsigned int>(count);
  root->mChildren = new aiNode*[count];
  for (unsigned int i = 0; i < count; ++i) {
    result->mMeshes[i] = segment_mesh(cut_mesh, faces[i]);
    root->mChildren[i] = segment_node(root, i);
  }
  return result;
}

aiScene* cut_scene(const aiScene* scene, int level)
{
  const aiMesh* source = first_polygon_mesh(scene);
  if (!source) throw "No Mesh Found";
  const std::size_t target = std::min(static_cast<std::size_t>(level) + 2, MAX_SEGMENTS);
  Surface surface;
  build_surface(source, surface);
  std::vector<std::size_t> label;
  std::size_t count = segment_surface(surface.mesh, level, target, label);
  std::vector<std::size_t> face_segment = source_labels(source, surface, label);
  if (count < 2 && source->mNumFaces >= 2) count = split_in_order(face_segment, target);
  count = std::max<std::size_t>(count, 1);
  printf("Number of segments: %zu\n", count);
  fflush(stdout);
  return segment_scene(scene, source, face_segment, count);
}

}  // namespace

namespace Util {

Mesh surface_of(const aiMesh* source)
{
  Surface surface;
  build_surface(source, surface);
  return surface.mesh;
}

void sdf_values_on_all_cores(const Mesh& mesh, Mesh::Property_map<Mesh::Face_index, double> sdf, double cone_angle,
                             std::size_t rays)
{
  typedef boost::property_map<Mesh, CGAL::vertex_point_t>::const_type PointMap;
  typedef CGAL::internal::SDF_calculation<Mesh, PointMap, Kernel> Diameters;
  // The rays are cast against one tree, built before any thread starts and only read after.
  const Diameters diameters(mesh, get(CGAL::vertex_point, mesh), false, true, Kernel());
  const std::vector<Face> faces(mesh.faces().begin(), mesh.faces().end());
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  std::vector<std::exception_ptr> failure(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    // Each thread writes the values of its own faces only.
    const auto begin = faces.begin() + t * faces.size() / threads;
    const auto end = faces.begin() + (t + 1) * faces.size() / threads;
    workers.emplace_back([&, begin, end, t] {
      try {
        diameters.calculate_sdf_values(begin, end, cone_angle, rays, sdf);
      } catch (...) {
        failure[t] = std::current_exception();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& e : failure) {
    if (e) std::rethrow_exception(e);
  }
  CGAL::internal::Postprocess_sdf_values<Mesh>().postprocess(mesh, sdf);
}

aiScene* cut(const aiScene* scene, int level)
{
  times = CutTimes();
  return timed(times.total, [&] { return cut_scene(scene, level); });
}

void release_cut(aiScene* cut)
{
  for (unsigned int i = 0; i < cut->mNumMeshes; ++i) release_segment_mesh(cut->mMeshes[i]);
  delete[] cut->mMeshes;
  // What is left of the scene's own is its node tree and private record.
  aiNode* root = cut->mRootNode;
  void* own = cut->mPrivate;
  std::memset(static_cast<void*>(cut), 0, sizeof(aiScene));
  cut->mRootNode = root;
  cut->mPrivate = own;
  delete cut;
}

const CutTimes& last_cut_times()
{
  return times;
}

const aiScene* to_scene(const Mesh& /*mesh*/)
{
  throw "Not Implemented";
}

}  // namespace Util
