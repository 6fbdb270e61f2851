#pragma once
// Walking a scene's graph of nodes.

#include <functional>

#include <assimp/scene.h>

namespace Util {

// Calls visit(node, above) for every node, depth first, each before its children and the
// children in their order, `above` being the product of its ancestors' transformations, root
// first; stops when visit returns false. Walked without recursion, however deep a file makes the
// graph.
void walk_nodes(const aiScene* scene, const std::function<bool(const aiNode* node, const aiMatrix4x4& above)>& visit);

}  // namespace Util
