// The real binary, started the way a player starts it, on good and bad input.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include <assimp/cexport.h>
#include <assimp/cimport.h>

#include "fixtures.h"
#include "import/import.h"
#include "shell/state.h"

namespace {

struct Outcome {
  int status;  // exit status; 124 (timeout) or 137 (killed) for a game that hung
  std::string out, err;
};

// A file that cannot be opened reads as empty, so an expected "" does not prove that the file was
// there.
std::string slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the shell from splitting or expanding the text. `s` must hold no single quote, which would
// end the quoting early.
std::string quoted(const std::string& s)
{
  return "'" + s + "'";
}

std::string command_line(const std::vector<std::string>& args)
{
  std::string command = quoted(MORVEL_BINARY);
  for (const std::string& a : args) command += " " + quoted(a);
  return command;
}

// `raw` is the wait status from std::system, which needs the macros to give an exit code; -1
// stands for a shell that did not exit normally. Call it after the run, when both output files are
// complete.
Outcome outcome(int raw, const std::string& dir)
{
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir + "/out"), slurp(dir + "/err")};
}

// A game that must end by itself; a minute is long enough for any machine, so only a hang
// reaches it.
Outcome run_morvel(const std::vector<std::string>& args, const std::string& environment = "")
{
  const std::string dir = scratch_dir("cli_run");
  // The environment prefix stands before timeout, so `env -u DISPLAY` clears the variable for the
  // whole run; when empty, it leaves only a space. Output goes to files, since std::system hands
  // back no more than the status.
  const std::string command =
      environment + " timeout 60 " + command_line(args) + " > " + quoted(dir + "/out") + " 2> " + quoted(dir + "/err");
  return outcome(std::system(command.c_str()), dir);
}

// A game that must play: once it has printed `text`, q is pressed on its window until it ends.
Outcome play_until_quit(const std::vector<std::string>& args, const std::string& text)
{
  const std::string dir = scratch_dir("cli_run");
  // The script is given the two output files, the text to wait for, and then the game's own
  // command line as separate words.
  const std::string command = quoted(std::string(CLI_DIR) + "/play_until_quit.sh") + " " + quoted(dir + "/out") + " " +
                              quoted(dir + "/err") + " " + quoted(text) + " " + command_line(args);
  return outcome(std::system(command.c_str()), dir);
}

// All fixtures share one directory: a file can name another, as textured.obj does its .mtl, and a
// name used in two tests must carry the same content in both.
std::string fixture(const std::string& name, const std::string& content)
{
  const std::string dir = std::string(SCRATCH_ROOT) + "/cli_fixtures";
  std::system(("mkdir -p " + quoted(dir)).c_str());
  write_file(dir + "/" + name, content);
  return dir + "/" + name;
}

std::string many_objects(int count)
{
  std::string obj;
  for (int i = 0; i < count; ++i) {
    const std::string x = std::to_string(i);
    obj += "o part" + x + "\nv " + x + " 0 0\nv " + x + ".5 0 0\nv " + x + " 1 0\n";
    // OBJ numbers vertices from 1 and through the whole file, so object 2 has the face 7 8 9.
    obj += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " + std::to_string(3 * i + 3) + "\n";
  }
  return obj;
}

TEST(CommandLine, WrongArgumentCountsEndAtOnceWithoutAWindow)
{
  const std::string model = std::string(ASSETS) + "/robot/robot.gltf";
  // No model, and one argument more than a model and a level.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{model, "3", "extra"}}) {
    // No display at all: opening a window would fail loudly.
    const Outcome run = run_morvel(args, "env -u DISPLAY");
    EXPECT_EQ(run.status, 255) << args.size() << " arguments";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLine, FilesThatCannotBePlayedFailCleanly)
{
  const std::string gltf = slurp(std::string(ASSETS) + "/robot/robot.gltf");
  // Written before the cases run, because textured.obj refers to it. The doubled backslash puts a
  // path with a backslash into the file, and no fixture here supplies that image.
  fixture("textured.mtl", "newmtl skin\nmap_Kd images\\nowhere.png\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;  // on standard error; null for silence
  } cases[] = {
      {"a missing file", {SCRATCH_ROOT "/no/such/model.obj"}, nullptr},
      {"GLUT's options alone", {"-display", getenv("DISPLAY")}, nullptr},
      {"an empty file", {fixture("empty.obj", "")}, nullptr},
      {"a text file", {fixture("notes.txt", "Just some notes.\nNothing here.\n")}, nullptr},
      {"a truncated model", {fixture("truncated.gltf", gltf.substr(0, gltf.size() / 2))}, nullptr},
      {"a missing texture",
       {fixture("textured.obj", "mtllib textured.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")},
       "error"},
      {"more than 255 pieces", {fixture("crowd.obj", many_objects(300))}, "at most 255"},
      {"a negative level", {std::string(ASSETS) + "/figure.obj", "-1"}, "level"},
      {"a level beyond the whole numbers' range",
       {std::string(ASSETS) + "/figure.obj", "99999999999999"},
       "out of range"},
      {"a negative level beyond the range", {std::string(ASSETS) + "/figure.obj", "-99999999999999"}, "out of range"},
      {"lines only, cut", {fixture("lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n"), "2"}, "No Mesh Found"},
      {"points only, cut", {fixture("points.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\np 1 2 3\n"), "0"}, "No Mesh Found"},
      {"a single point", {fixture("point.obj", "v 1 1 1\nv 1 1 1\nv 1 1 1\nv 2 2 2\nl 1 2\n")}, "no size"},
      {"a model too large to measure", {fixture("huge.obj", "v -3e38 0 0\nv 3e38 0 0\nv 0 1 0\nf 1 2 3\n")}, "no size"},
  };
  for (const Case& c : cases) {
    const Outcome run = run_morvel(c.args);
    EXPECT_EQ(run.status, 255) << c.what << "\n" << run.err;
    // With `says` set the message need only occur somewhere in the error output; with null that
    // output must be empty.
    if (c.says) {
      EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, "") << c.what;
    }
    // A cut that is played prints this line, so its absence shows that the game failed before
    // announcing any pieces.
    EXPECT_EQ(run.out.find("Number of segments"), std::string::npos) << c.what;
  }
}

// The sample models written out by the import library in another format, beside the robot's
// textures.
std::string exported(const std::string& model, const char* format, const std::string& name)
{
  const std::string dir = std::string(SCRATCH_ROOT) + "/cli_formats";
  std::system(
      ("mkdir -p " + quoted(dir) + " && cp -r " + quoted(std::string(ASSETS) + "/robot/textures") + " " + quoted(dir))
          .c_str());
  const aiScene* scene = aiImportFile((std::string(ASSETS) + "/" + model).c_str(), Util::IMPORT_FLAGS);
  EXPECT_NE(scene, nullptr) << model;
  // EXPECT_NE does not stop the function, so a failed import has to be kept from the exporter.
  if (scene) {
    EXPECT_EQ(aiExportScene(scene, format, (dir + "/" + name).c_str(), 0), AI_SUCCESS) << name;
  }
  aiReleaseImport(scene);
  // Returned even after a failure, which the expectations above have then already recorded.
  return dir + "/" + name;
}

TEST(CommandLine, PlayableFilesPlayUntilTheQuitKey)
{
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // Serves twice: as the text to wait for before q is pressed, and as the whole standard output
    // at the end. A level n asks for n + 2 segments, so 12 prints 14, while the single triangle at
    // level 4 has only one face to give and prints 1.
    const char* prints;
  } cases[] = {
      {"the robot without a level", {std::string(ASSETS) + "/robot/robot.gltf"}, ""},
      {"a level that is not a number cuts as level 0",
       {std::string(ASSETS) + "/figure.obj", "many"},
       "Number of segments: 2\n"},
      {"a model of lines without a level", {fixture("lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n")}, ""},
      {"a model of points without a level", {fixture("points.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\np 1 2 3\n")}, ""},
      {"a single triangle cut",
       {fixture("one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), "4"},
       "Number of segments: 1\n"},
      {"PLY, its mesh on the root", {exported("figure.obj", "plyb", "figure.ply")}, ""},
      {"binary STL, cut", {exported("figure.obj", "stlb", "figure.stl"), "12"}, "Number of segments: 14\n"},
      {"binary glTF", {exported("robot/robot.gltf", "glb2", "robot.glb")}, ""},
      {"Collada, cut", {exported("figure.obj", "collada", "figure.dae"), "3"}, "Number of segments: 5\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = play_until_quit(c.args, c.prints);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.prints) << c.what;
  }
}

}  // namespace
