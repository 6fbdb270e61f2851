// The benchmark's measures of a cut's caps, on pieces made by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "cut_faces.h"
#include "fixtures.h"
#include "util/cap_material.h"

namespace {

struct PieceMeshes {
  std::vector<aiMesh*> surface, caps;
};

// A scene laid out as a cut: one child of the root per piece, the caps drawn with a second
// material that carries the caps' mark.
std::unique_ptr<aiScene> cut_of(const std::vector<PieceMeshes>& pieces)
{
  aiNode* root = make_node("root", {});
  std::vector<aiMesh*> meshes;
  for (const PieceMeshes& piece : pieces) {
    std::vector<unsigned int> indices;
    for (aiMesh* mesh : piece.surface) {
      indices.push_back(static_cast<unsigned int>(meshes.size()));
      meshes.push_back(mesh);
    }
    for (aiMesh* cap : piece.caps) {
      cap->mMaterialIndex = 1;
      indices.push_back(static_cast<unsigned int>(meshes.size()));
      meshes.push_back(cap);
    }
    add_child(root, make_node("piece", indices));
  }
  std::unique_ptr<aiScene> scene = make_scene(root, meshes);
  aiMaterial** materials = new aiMaterial* [2] { scene->mMaterials[0], new aiMaterial };
  Util::mark_as_cap(materials[1]);
  delete[] scene->mMaterials;
  scene->mMaterials = materials;
  scene->mNumMaterials = 2;
  return scene;
}

// Some faces of box_mesh(a, b), by its corners' numbers.
aiMesh* box_faces(const aiVector3D& a, const aiVector3D& b, const FaceList& faces)
{
  const std::unique_ptr<aiMesh> box(box_mesh(a, b));
  return make_mesh(std::vector<aiVector3D>(box->mVertices, box->mVertices + box->mNumVertices), faces);
}

// box_mesh's faces toward -x and +x, and all the others.
const FaceList LOW_X = {{0, 4, 7}, {0, 7, 3}};
const FaceList HIGH_X = {{1, 2, 6}, {1, 6, 5}};
const FaceList SIDES = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4}, {3, 6, 2}, {3, 7, 6}};

const aiVector3D ORIGIN(0, 0, 0), MIDDLE(1, 0, 0), CORNER(1, 1, 1), FAR_CORNER(2, 1, 1);

// The box from 0 to 2 along x cut in two at x = 1: each half closed by a square cap.
PieceMeshes left_half()
{
  return {{box_faces(ORIGIN, CORNER, SIDES), box_faces(ORIGIN, CORNER, LOW_X)}, {box_faces(ORIGIN, CORNER, HIGH_X)}};
}

PieceMeshes right_half(const FaceList& cap = LOW_X)
{
  return {{box_faces(MIDDLE, FAR_CORNER, SIDES), box_faces(MIDDLE, FAR_CORNER, HIGH_X)},
          {box_faces(MIDDLE, FAR_CORNER, cap)}};
}

Util::CutFaces faces_of(const std::vector<PieceMeshes>& pieces, const aiMesh* model)
{
  return Util::cut_faces(cut_of(pieces).get(), model);
}

TEST(CutFaces, HalvesOfABoxMeetOnOneFlatFaceInside)
{
  const std::unique_ptr<aiMesh> model(box_mesh(ORIGIN, FAR_CORNER));
  const Util::CutFaces faces = faces_of({left_half(), right_half()}, model.get());
  EXPECT_EQ(faces.caps, 4u);
  EXPECT_EQ(faces.crossing, 0u);  // faces meeting at edges and corners only touch
  EXPECT_TRUE(faces.model_closed);
  EXPECT_EQ(faces.outside, 0u);
  EXPECT_EQ(faces.single, 0u);
  EXPECT_EQ(faces.shared_faces, 1u);
  EXPECT_NEAR(faces.fold, 1, 1e-9);
  EXPECT_NEAR(faces.worst_fold, 1, 1e-9);
}

TEST(CutFaces, CapsWoundAlikeAreSingle)
{
  const std::unique_ptr<aiMesh> model(box_mesh(ORIGIN, FAR_CORNER));
  const Util::CutFaces faces = faces_of({left_half(), right_half({{0, 7, 4}, {0, 3, 7}})}, model.get());
  EXPECT_EQ(faces.single, 4u);
  EXPECT_EQ(faces.shared_faces, 0u);
}

TEST(CutFaces, CapsBeyondAClosedModelAreOutside)
{
  const std::unique_ptr<aiMesh> model(box_mesh(ORIGIN, aiVector3D(0.5f, 1, 1)));
  EXPECT_EQ(faces_of({left_half(), right_half()}, model.get()).outside, 4u);
}

TEST(CutFaces, AnOpenModelHasNoOutside)
{
  const std::unique_ptr<aiMesh> model(box_faces(ORIGIN, aiVector3D(0.5f, 1, 1), SIDES));
  const Util::CutFaces faces = faces_of({left_half(), right_half()}, model.get());
  EXPECT_FALSE(faces.model_closed);
  EXPECT_EQ(faces.outside, 0u);
}

TEST(CutFaces, APieceThroughItsOwnCapCrossesItself)
{
  PieceMeshes pierced = left_half();
  pierced.surface.push_back(box_mesh(aiVector3D(0.5f, 0.25f, 0.25f), aiVector3D(1.5f, 0.75f, 0.75f)));
  const std::unique_ptr<aiMesh> model(box_mesh(ORIGIN, FAR_CORNER));
  EXPECT_EQ(faces_of({pierced, right_half()}, model.get()).crossing, 1u);
}

// Piece 0 shares a face of area 1 bent square along the z axis with piece 1, and a flat one of
// area 2 with piece 2.
TEST(CutFaces, FoldIsWeightedByAreaAndTheWorstIsTheBentFace)
{
  const std::vector<aiVector3D> bent = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<aiVector3D> flat = {{5, 0, 0}, {5, 2, 0}, {5, 2, 1}, {5, 0, 1}};
  const PieceMeshes zero{{}, {make_mesh(bent, {{0, 1, 2}, {0, 2, 3}}), make_mesh(flat, {{0, 1, 2}, {0, 2, 3}})}};
  const PieceMeshes one{{}, {make_mesh(bent, {{0, 2, 1}, {0, 3, 2}})}};
  const PieceMeshes two{{}, {make_mesh(flat, {{0, 2, 1}, {0, 3, 2}})}};
  const std::unique_ptr<aiMesh> model(box_mesh(ORIGIN, FAR_CORNER));
  const Util::CutFaces faces = faces_of({zero, one, two}, model.get());
  EXPECT_EQ(faces.shared_faces, 2u);
  EXPECT_NEAR(faces.worst_fold, std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(faces.fold, (std::sqrt(2.0) + 2) / 3, 1e-6);
}

// Two boxes through each other, in one mesh.
aiMesh* crossed_boxes()
{
  const std::unique_ptr<aiMesh> a(box_mesh(ORIGIN, CORNER));
  const std::unique_ptr<aiMesh> b(box_mesh(aiVector3D(0.5f, 0.5f, 0.5f), aiVector3D(1.5f, 1.5f, 1.5f)));
  std::vector<aiVector3D> corners;
  FaceList faces;
  for (const aiMesh* box : {a.get(), b.get()}) {
    const unsigned int first = static_cast<unsigned int>(corners.size());
    corners.insert(corners.end(), box->mVertices, box->mVertices + box->mNumVertices);
    for (unsigned int f = 0; f < box->mNumFaces; ++f) {
      const aiFace& face = box->mFaces[f];
      faces.push_back({first + face.mIndices[0], first + face.mIndices[1], first + face.mIndices[2]});
    }
  }
  return make_mesh(corners, faces);
}

TEST(CutFaces, ModelSurfaceTellsClosedAndCrossing)
{
  const std::unique_ptr<aiMesh> box(box_mesh(ORIGIN, CORNER));
  const std::unique_ptr<aiMesh> open(box_faces(ORIGIN, CORNER, SIDES));
  const std::unique_ptr<aiMesh> crossed(crossed_boxes());
  EXPECT_TRUE(Util::model_surface(box.get()).closed);
  EXPECT_FALSE(Util::model_surface(box.get()).crossing);
  EXPECT_FALSE(Util::model_surface(open.get()).closed);
  EXPECT_TRUE(Util::model_surface(crossed.get()).closed);
  EXPECT_TRUE(Util::model_surface(crossed.get()).crossing);
}

}  // namespace
