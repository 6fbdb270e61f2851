// Timing program: start-up phases and frame time, the cut, and the adjacency.
// Usage: morvel_bench [startup|cut|adjacency]... (all three by default). The start-up section
// opens a window: run it on a display (scripts/with-xvfb.sh).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <GL/freeglut.h>

#include "game.h"
#include "shapes.h"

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

void startup_section(int* argc, char** argv)
{
  open_window(argc, argv);
  printf("== start-up and drawing (one window of 900 x 600, llvmpipe)\n");
  printf("%10s %10s %10s %10s %14s\n", "triangles", "import ms", "pieces ms", "frame ms", "triangles/s");
  for (unsigned int triangles : {10000u, 100000u, 500000u}) {
    const std::string path = "/tmp/morvel_bench_blob.obj";
    write_obj(blob_scene(triangles), path);
    const aiScene* imported = nullptr;
    const double import = seconds([&] { imported = Util::loadasset(path.c_str()); });
    forget_pieces();
    const double build = seconds([&] { load_model(imported); });
    const int frames = triangles > 100000 ? 5 : 20;
    draw_frame();
    glFinish();
    const double frame = seconds([&] {
                           for (int i = 0; i < frames; ++i) draw_frame();
                           glFinish();
                         }) /
                         frames;
    const unsigned int drawn = imported->mMeshes[0]->mNumFaces;
    printf("%10u %10.1f %10.2f %10.1f %14.0f\n", drawn, import * 1e3, build * 1e3, frame * 1e3, drawn / frame);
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
  double total, sdf, segmentation;
  long peak_kb;
};

// Each cut runs in a child process of its own, so that its peak memory is its own.
CutFigures measure_cut(unsigned int triangles, int level)
{
  fflush(stdout);  // or the child would print what the parent had buffered
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const aiScene* blob = blob_scene(triangles);
    rusage before;
    getrusage(RUSAGE_SELF, &before);
    if (!freopen("/dev/null", "w", stdout)) _exit(1);
    const aiScene* cut = Util::cut(blob, level);
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    const Util::CutTimes& t = Util::last_cut_times();
    const CutFigures figures{blob->mMeshes[0]->mNumFaces,       cut->mNumMeshes, t.total, t.sdf, t.segmentation,
                             after.ru_maxrss - before.ru_maxrss};
    if (write(channel[1], &figures, sizeof figures) != sizeof figures) _exit(1);
    _exit(0);
  }
  CutFigures figures{};
  if (read(channel[0], &figures, sizeof figures) != sizeof figures) fprintf(stderr, "a cut failed\n");
  waitpid(child, nullptr, 0);
  close(channel[0]);
  close(channel[1]);
  return figures;
}

void cut_section()
{
  printf("== the cut (seconds; ours = everything but the library's two steps)\n");
  printf("%8s %6s %9s %8s %8s %8s %8s %8s %10s\n", "faces", "level", "segments", "total", "sdf", "segment", "ours",
         "ours %", "peak MB");
  for (unsigned int triangles : {5000u, 20000u, 80000u}) {
    for (int level : {0, 5, 10}) {
      const CutFigures f = measure_cut(triangles, level);
      const double ours = f.total - f.sdf - f.segmentation;
      printf("%8u %6d %9u %8.3f %8.3f %8.3f %8.3f %8.1f %10.1f\n", f.faces, level, f.segments, f.total, f.sdf,
             f.segmentation, ours, 100 * ours / f.total, f.peak_kb / 1024.0);
    }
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

}  // namespace

int main(int argc, char** argv)
{
  std::vector<std::string> sections(argv + 1, argv + argc);
  if (sections.empty()) sections = {"startup", "cut", "adjacency"};
  for (const std::string& section : sections) {
    if (section == "startup") {
      startup_section(&argc, argv);
    } else if (section == "cut") {
      cut_section();
    } else if (section == "adjacency") {
      adjacency_section();
    } else {
      fprintf(stderr, "unknown section %s: use startup, cut or adjacency\n", section.c_str());
      return 2;
    }
  }
  return 0;
}
