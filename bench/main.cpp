// Timing program: start-up phases and frame time, the cut, and the adjacency.
// Usage: morvel_bench [startup|cut|sdf|adjacency|scale]... (all but scale by default), or
// morvel_bench cut MODEL... to cut model files at every level from 0 to 20, or morvel_bench bare
// MODEL to draw a model's pieces bare until ended (bench/frame_rate.sh compares it with the game),
// or morvel_bench frames MODEL N floor|nofloor to draw N frames of a model, with or without the
// floor (bench/floor_cost.sh), or morvel_bench cutat MODEL LEVEL to cut one model at one level, or morvel_bench pieces
// MODEL LEVEL OUT.obj to write a cut as an OBJ file with one colour per piece and its cut faces in the caps' colour
// (the game plays it as its pieces, without a level), to look at the pieces. The start-up section opens a window: run
// it on a display (scripts/with-xvfb.sh).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include <GL/freeglut.h>
#include <assimp/cimport.h>

#include "bare_draw.h"
#include "cut/cut.h"
#include "cut/surface.h"
#include "cut_faces.h"
#include "drawing/display.h"
#include "import/import.h"
#include "play/rules.h"
#include "sdf.h"
#include "shapes.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "util/cap_material.h"

namespace {

double seconds(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void forget_pieces()
{
  pieces.clear();
  merged = 0;
  grab = 0;
}

void open_window(int* argc, char** argv)
{
  window_width = 900;
  window_height = 600;
  glutInitWindowSize(window_width, window_height);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInit(argc, argv);
  glutCreateWindow("Morvel Game");
  set_fixed_gl_state();
}

double frame_seconds(int frames)
{
  return seconds([&] {
           for (int i = 0; i < frames; ++i) draw_frame();
           glFinish();
         }) /
         frames;
}

// Draws the model, played without a level, for a number of frames, with or without the floor and
// a held piece's shadow: bench/floor_cost.sh times what these frames cost.
void draw_frames(int* argc, char** argv, const std::string& model, int frames, bool with_floor)
{
  open_window(argc, argv);
  const aiScene* imported = Util::loadasset(model.c_str());
  if (!imported) exit(1);
  scene = imported;
  status = SOLVING;
  face_the_model(imported);
  load_model(imported);
  floor_plane.laid = with_floor;
  grab = 1;
  pieces[0]->offset = aiVector3D(0, 0.3f, 0);
  for (int i = 0; i < frames; ++i) draw_frame();
  glFinish();
}

void startup_section(int* argc, char** argv)
{
  open_window(argc, argv);
  printf(
      "== start-up and drawing (one window of 900 x 600, llvmpipe); bare = the same triangles from plain\n"
      "   buffers, no materials\n");
  printf("%-12s %10s %10s %10s %10s %10s %8s\n", "model", "triangles", "import ms", "pieces ms", "frame ms", "bare ms",
         "ratio");
  std::vector<std::pair<std::string, std::string>> models;
  for (unsigned int triangles : {10000u, 100000u, 500000u}) {
    const std::string path = "/tmp/morvel_bench_blob_" + std::to_string(triangles) + ".obj";
    write_obj(blob_scene(triangles), path);
    models.push_back({"blob", path});
  }
  const std::string parts = "/tmp/morvel_bench_parts/parts.obj";
  std::system("mkdir -p /tmp/morvel_bench_parts");
  std::system(("cp " + std::string(ASSETS) + "/robot/textures/plate.png /tmp/morvel_bench_parts/").c_str());
  write_textured_parts(64, 2000, "plate.png", parts);
  models.push_back({"64 parts", parts});
  for (const auto& [name, path] : models) {
    const aiScene* imported = nullptr;
    const double import = seconds([&] { imported = Util::loadasset(path.c_str()); });
    reset_game();
    scene = imported;
    face_the_model(imported);
    const double build = seconds([&] { load_model(imported); });
    unsigned int drawn = 0;
    for (unsigned int m = 0; m < imported->mNumMeshes; ++m) drawn += imported->mMeshes[m]->mNumFaces;
    const int frames = drawn > 100000 ? 10 : 40;
    draw_frame();
    glFinish();
    const double frame = frame_seconds(frames);
    const double bare = bare_frame_seconds(frames);
    printf("%-12s %10u %10.1f %10.2f %10.1f %10.1f %8.2f\n", name.c_str(), drawn, import * 1e3, build * 1e3,
           frame * 1e3, bare * 1e3, frame / bare);
  }

  printf("== 255 pieces sharing one vertex array, as a cut leaves them\n");
  const aiScene* whole = blob_scene(500000);
  const aiScene* split = split_scene(whole, 255);
  forget_pieces();
  const double shared = seconds([&] { load_model(split); });
  forget_pieces();
  // What building costs when every piece measures the whole scene for itself.
  const aiNode* root = split->mRootNode;
  const double each = seconds([&] {
    for (unsigned int i = 0; i < root->mNumChildren; ++i)
      pieces.push_back(new Model(split, root->mChildren[i], aiMatrix4x4()));
  });
  printf("%u vertices: scene measured once %.1f ms, once per piece %.1f ms (%.0f times slower)\n",
         whole->mMeshes[0]->mNumVertices, shared * 1e3, each * 1e3, each / shared);
  forget_pieces();
}

struct CutFigures {
  unsigned int faces, segments;
  double total, sdf, segmentation, caps;
  unsigned int closed;  // pieces closed round a volume of the model's sign
  double volume_share;  // the pieces' volumes summed, over the model's
  long peak_kb;
  double smallest_share;  // the smallest segment's area over the mean segment's
  double border_ratio;
  std::size_t pieces_in_patches, surfaces;
  Util::CutFaces cut_faces;
};

double mesh_area(const aiMesh* mesh)
{
  double area = 0;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    for (unsigned int k = 1; k + 1 < face.mNumIndices; ++k) {
      const aiVector3D& a = mesh->mVertices[face.mIndices[0]];
      area += 0.5 * ((mesh->mVertices[face.mIndices[k]] - a) ^ (mesh->mVertices[face.mIndices[k + 1]] - a)).Length();
    }
  }
  return area;
}

double smallest_share(const aiScene* cut)
{
  double total = 0, smallest = std::numeric_limits<double>::infinity();
  unsigned int pieces = 0;
  for (unsigned int i = 0; i < cut->mNumMeshes; ++i) {
    if (Util::is_cap(cut, cut->mMeshes[i])) continue;
    const double a = mesh_area(cut->mMeshes[i]);
    total += a;
    smallest = std::min(smallest, a);
    ++pieces;
  }
  return smallest / (total / pieces);
}

// Each cut runs in a child process of its own, so that its peak memory is its own.
CutFigures measure_cut(const std::function<const aiScene*()>& make, int level)
{
  fflush(stdout);  // or the child would print what the parent had buffered
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const aiScene* source = make();
    if (!source) _exit(1);
    rusage before;
    getrusage(RUSAGE_SELF, &before);
    if (!freopen("/dev/null", "w", stdout)) _exit(1);
    const aiScene* cut = Util::cut(source, level);
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    const Util::CutTimes& t = Util::last_cut_times();
    unsigned int faces = 0;
    for (unsigned int i = 0; i < cut->mNumMeshes; ++i) {
      if (!Util::is_cap(cut, cut->mMeshes[i])) faces += cut->mMeshes[i]->mNumFaces;
    }
    const Util::PieceShapes shapes = Util::piece_shapes(Util::triangles_of_cut(cut));
    const double model_volume = Util::signed_volume(Cut::first_polygon_mesh(source));
    unsigned int closed = 0;
    double volume = 0;
    for (const Util::PieceSolid& solid : Util::piece_solids(cut)) {
      closed += solid.closed && solid.volume * model_volume > 0 ? 1 : 0;
      volume += solid.volume;
    }
    const CutFigures figures{faces,
                             cut->mRootNode->mNumChildren,
                             t.total,
                             t.sdf,
                             t.segmentation,
                             t.caps,
                             closed,
                             volume / model_volume,
                             after.ru_maxrss - before.ru_maxrss,
                             smallest_share(cut),
                             shapes.border_ratio(),
                             shapes.pieces_in_patches,
                             shapes.surfaces,
                             Util::cut_faces(cut, Cut::first_polygon_mesh(source))};
    if (write(channel[1], &figures, sizeof figures) != sizeof figures) _exit(1);
    _exit(0);
  }
  // Only the child writes: a child that dies leaves the read with nothing, not waiting for ever.
  close(channel[1]);
  CutFigures figures{};
  if (read(channel[0], &figures, sizeof figures) != sizeof figures) fprintf(stderr, "a cut failed\n");
  waitpid(child, nullptr, 0);
  close(channel[0]);
  return figures;
}

// The figure, or "-" where there is nothing to measure.
std::string or_none(bool measured, double figure, int decimals)
{
  char text[32];
  snprintf(text, sizeof text, "%.*f", decimals, figure);
  return measured ? text : "-";
}

void print_cut(const char* name, int level, const CutFigures& f)
{
  const double ours = f.total - f.sdf - f.segmentation;
  const Util::CutFaces& c = f.cut_faces;
  printf(
      "%-16s %8u %6d %9u %10.3f %7.2f %8zu %8zu %8.3f %8.3f %8.3f %8.3f %8.1f %8.1f %4u/%-4u %8.1f %8.1f %8zu %8zu %8s "
      "%8zu %7s %7s\n",
      name, f.faces, level, f.segments, f.smallest_share, f.border_ratio, f.pieces_in_patches, f.surfaces, f.total,
      f.sdf, f.segmentation, ours, 100 * ours / f.total, f.peak_kb / 1024.0, f.closed, f.segments, 100 * f.volume_share,
      100 * f.caps / f.total, c.caps, c.crossing, or_none(c.model_closed, c.outside, 0).c_str(), c.single,
      or_none(c.shared_faces > 0, c.fold, 3).c_str(), or_none(c.shared_faces > 0, c.worst_fold, 3).c_str());
}

void print_cut_header(const char* what)
{
  printf(
      "== %s (seconds; smallest = the smallest piece's area over the mean piece's; border = the borders'\n"
      "   length along edges over their length along chords through every sixth vertex; patchy = pieces of\n"
      "   more than one patch; surfaces = patches of the whole mesh; ours = everything but the library's two\n"
      "   steps; peak MB of the cut; closed = pieces closed round a volume of the model's sign; volume %% = the\n"
      "   pieces' volumes summed over the model's; caps %% = closing the pieces, of the total; cap tris = the\n"
      "   caps' triangles; crossing = pieces whose surface and caps cross themselves, welded by position\n"
      "   (meaningful where the model's own surface does not); outside = cap triangles whose centroid is not\n"
      "   inside the model's real surface (- for an open model); single = cap triangles that not exactly one\n"
      "   other piece holds wound the other way; fold = per pair of pieces, the cap triangles they share,\n"
      "   their area over their vector area's length (1 flat), weighted by area over the pairs; worst = the\n"
      "   largest; - = none)\n",
      what);
  printf("%-16s %8s %6s %9s %10s %7s %8s %8s %8s %8s %8s %8s %8s %8s %9s %8s %8s %8s %8s %8s %8s %7s %7s\n", "model",
         "faces", "level", "segments", "smallest", "border", "patchy", "surfaces", "total", "sdf", "segment", "ours",
         "ours %", "peak MB", "closed", "volume %", "caps %", "cap tris", "crossing", "outside", "single", "fold",
         "worst");
}

// Whether the model's own surface is closed and crosses itself: where it crosses itself, its
// pieces do too, whatever the caps. False, said instead, when there is no model or no polygon
// mesh in it.
bool print_model_surface(const std::string& name, const aiScene* model)
{
  const aiMesh* mesh = model ? Cut::first_polygon_mesh(model) : nullptr;
  if (!mesh) {
    printf("%-16s cannot be imported, or holds no polygon mesh\n", name.c_str());
    return false;
  }
  const Util::ModelSurface surface = Util::model_surface(mesh);
  printf("%-16s the model's own surface: %s, %s\n", name.c_str(), surface.closed ? "closed" : "open",
         surface.crossing ? "crosses itself" : "crosses nowhere");
  return true;
}

// Generated shapes and the sample figure, or the model files given, at every level from 0 to 20.
void cut_section(const std::vector<std::string>& models)
{
  print_cut_header("the cut");
  std::vector<std::pair<std::string, std::function<const aiScene*()>>> sources;
  for (const std::string& path : models) {
    sources.push_back(
        {path.substr(path.find_last_of('/') + 1), [path] { return aiImportFile(path.c_str(), Util::IMPORT_FLAGS); }});
  }
  if (models.empty()) {
    for (unsigned int triangles : {5000u, 20000u, 80000u}) {
      sources.push_back({"blob " + std::to_string(triangles), [triangles] { return blob_scene(triangles); }});
    }
    const std::string figure = std::string(ASSETS) + "/figure.obj";
    sources.push_back({"figure", [figure] { return aiImportFile(figure.c_str(), Util::IMPORT_FLAGS); }});
  }
  for (const auto& [name, make] : sources) {
    const aiScene* model = make();
    if (!print_model_surface(name, model)) continue;
    const std::optional<Util::PieceShapes> library = library_default_shapes(Cut::first_polygon_mesh(model));
    if (library) {
      printf("%-16s the library's own segmentation with its defaults: border %.2f over %zu chains\n", name.c_str(),
             library->border_ratio(), library->chains);
    } else {
      printf("%-16s the library's own segmentation with its defaults: none, its shape diameters are too few\n",
             name.c_str());
    }
    for (int level = 0; level <= 20; ++level) print_cut(name.c_str(), level, measure_cut(make, level));
  }
}

// One model file at one level, for comparing with the game's own cut of it.
void cut_once(const std::string& path, int level)
{
  print_cut_header("the cut");
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const auto make = [path] { return aiImportFile(path.c_str(), Util::IMPORT_FLAGS); };
  if (!print_model_surface(name, make())) return;
  print_cut(name.c_str(), level, measure_cut(make, level));
}

// How the cut's time and memory grow with the faces: generated shapes of 20k to 800k faces.
void scale_section()
{
  print_cut_header("the cut as the faces grow, at level 5");
  for (unsigned int triangles : {20000u, 80000u, 250000u, 800000u}) {
    const std::string name = "blob " + std::to_string(triangles);
    print_cut(name.c_str(), 5, measure_cut([triangles] { return blob_scene(triangles); }, 5));
  }
}

void adjacency_section()
{
  printf("== adjacency: every pair on its own (the definition), against shared corners and a grid of faces\n");
  printf("%8s %8s %12s %12s %10s %6s\n", "pieces", "faces", "pairwise ms", "grid ms", "ratio", "same");
  for (unsigned int triangles : {10000u, 100000u, 500000u}) {
    const aiScene* whole = blob_scene(triangles);
    for (unsigned int count : {10u, 50u, 255u}) {
      forget_pieces();
      load_model(split_scene(whole, count));
      const double fast = seconds([] { build_adjacent(); });
      // Every pair of faces of every pair of pieces: only the smallest mesh finishes in minutes.
      if (triangles > 10000) {
        printf("%8u %8u %12s %12.1f %10s %6s\n", count, whole->mMeshes[0]->mNumFaces, "-", fast * 1e3, "-", "-");
        continue;
      }
      const int n = static_cast<int>(pieces.size());
      std::vector<std::vector<bool>> pairwise(n, std::vector<bool>(n, false));
      const double slow = seconds([&] {
        for (int i = 0; i < n; ++i) {
          for (int j = 0; j < i; ++j) pairwise[i][j] = pairwise[j][i] = pieces[i]->adjacent(*pieces[j]);
        }
      });
      printf("%8u %8u %12.1f %12.1f %10.0f %6s\n", count, whole->mMeshes[0]->mNumFaces, slow * 1e3, fast * 1e3,
             slow / fast, pairwise == adjacent ? "yes" : "NO");
    }
  }
  forget_pieces();
}

// The model's pieces drawn bare in a window of the game's size, frame after frame, for
// bench/frame_rate.sh to count against the game.
void bare_loop(int* argc, char** argv, const std::string& model)
{
  open_window(argc, argv);
  scene = Util::loadasset(model.c_str());
  if (!scene) return;
  face_the_model(scene);
  load_model(scene);
  run_bare_loop();
}

// A colour for each piece, spread round the hue circle so that neighbours differ.
aiColor3D piece_colour(unsigned int piece)
{
  const double hue = std::fmod(piece * 0.618033988749895, 1.0) * 6;
  const int sector = static_cast<int>(hue);
  const float rise = static_cast<float>(hue - sector), fall = 1 - rise;
  const aiColor3D colours[6] = {{1, rise, 0}, {fall, 1, 0}, {0, 1, rise}, {0, fall, 1}, {rise, 0, 1}, {1, 0, fall}};
  return colours[sector % 6];
}

// Writes the mesh's vertices once, the first time a piece draws from them; the index of its first.
unsigned int written_vertices(const aiMesh* mesh, std::map<const aiVector3D*, unsigned int>& written,
                              unsigned int& count, std::ofstream& out)
{
  const auto [it, added] = written.emplace(mesh->mVertices, count + 1);
  if (!added) return it->second;
  for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
    out << "v " << mesh->mVertices[v].x << ' ' << mesh->mVertices[v].y << ' ' << mesh->mVertices[v].z << '\n';
  }
  count += mesh->mNumVertices;
  return it->second;
}

void write_faces(const aiMesh* mesh, unsigned int first, std::ofstream& out)
{
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    if (face.mNumIndices < 3) continue;
    out << 'f';
    for (unsigned int k = 0; k < face.mNumIndices; ++k) out << ' ' << face.mIndices[k] + first;
    out << '\n';
  }
}

// Each piece in a colour of its own, its caps in the colour the game gives them.
int write_pieces(const std::string& model, int level, const std::string& path)
{
  const aiScene* source = aiImportFile(model.c_str(), Util::IMPORT_FLAGS);
  if (!source) return 1;
  const aiScene* cut = Util::cut(source, level);
  const std::string library = path.substr(0, path.find_last_of('.')) + ".mtl";
  std::ofstream materials(library);
  std::ofstream out(path);
  out << "mtllib " << library.substr(library.find_last_of('/') + 1) << '\n';
  aiColor3D cap(0, 0, 0), glow(0, 0, 0);
  const aiMaterial* cut_face = cut->mMaterials[cut->mNumMaterials - 1];
  cut_face->Get(AI_MATKEY_COLOR_DIFFUSE, cap);
  cut_face->Get(AI_MATKEY_COLOR_EMISSIVE, glow);
  materials << "newmtl cut\nKd " << cap.r << ' ' << cap.g << ' ' << cap.b << "\nKe " << glow.r << ' ' << glow.g << ' '
            << glow.b << '\n';
  std::map<const aiVector3D*, unsigned int> written;
  unsigned int count = 0;
  const aiNode* root = cut->mRootNode;
  for (unsigned int i = 0; i < root->mNumChildren; ++i) {
    const aiColor3D c = piece_colour(i);
    materials << "newmtl piece" << i << "\nKd " << c.r << ' ' << c.g << ' ' << c.b << '\n';
    out << "o piece" << i << '\n';
    for (unsigned int m = 0; m < root->mChildren[i]->mNumMeshes; ++m) {
      const aiMesh* mesh = cut->mMeshes[root->mChildren[i]->mMeshes[m]];
      const unsigned int first = written_vertices(mesh, written, count, out);
      out << "usemtl " << (Util::is_cap(cut, mesh) ? std::string("cut") : "piece" + std::to_string(i)) << '\n';
      write_faces(mesh, first, out);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  std::vector<std::string> sections(argv + 1, argv + argc);
  if (sections.empty()) sections = {"startup", "cut", "sdf", "adjacency"};
  if (sections.front() == "pieces" && sections.size() == 4) {
    return write_pieces(sections[1], std::atoi(sections[2].c_str()), sections[3]);
  }
  if (sections.front() == "cutat" && sections.size() == 3) {
    cut_once(sections[1], std::atoi(sections[2].c_str()));
    return 0;
  }
  if (sections.front() == "cut" && sections.size() > 1) {
    cut_section(std::vector<std::string>(sections.begin() + 1, sections.end()));
    return 0;
  }
  if (sections.front() == "frames" && sections.size() == 4) {
    draw_frames(&argc, argv, sections[1], std::atoi(sections[2].c_str()), sections[3] == "floor");
    return 0;
  }
  if (sections.front() == "bare" && sections.size() == 2) {
    bare_loop(&argc, argv, sections[1]);
    return 0;
  }
  for (const std::string& section : sections) {
    if (section == "startup") {
      startup_section(&argc, argv);
    } else if (section == "cut") {
      cut_section({});
    } else if (section == "adjacency") {
      adjacency_section();
    } else if (section == "scale") {
      scale_section();
    } else if (section == "sdf") {
      sdf_section();
    } else {
      fprintf(stderr, "unknown section %s: use startup, cut, sdf, adjacency or scale\n", section.c_str());
      return 2;
    }
  }
  return 0;
}
