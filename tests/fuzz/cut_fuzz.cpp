// libFuzzer target: any mesh is cut into pieces by the cut's rules, or refused as the game
// refuses models, and the game builds its pieces and their adjacency. A broken rule aborts,
// which the fuzzer reports with the input that broke it.

#include <cstdio>
#include <cstdlib>

#include "cut_outcome.h"
#include "fuzz_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const FuzzMesh mesh = fuzz_mesh(data, size);
  const std::string fault = cut_outcome_fault(mesh.scene.get(), mesh.level);
  if (!fault.empty()) {
    fprintf(stderr, "cut at level %d: %s\n", mesh.level, fault.c_str());
    abort();
  }
  return 0;
}
