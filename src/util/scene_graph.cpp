// Walking a scene's graph on a stack of its own.

#include "util/scene_graph.h"

#include <utility>
#include <vector>

namespace Util {

void walk_nodes(const aiScene* scene, const std::function<bool(const aiNode* node, const aiMatrix4x4& above)>& visit)
{
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> todo{{scene->mRootNode, aiMatrix4x4()}};
  while (!todo.empty()) {
    const auto [node, above] = todo.back();
    todo.pop_back();
    if (!visit(node, above)) return;
    const aiMatrix4x4 below = above * node->mTransformation;
    // Children pushed last first, so that they come off in their order.
    for (unsigned int c = node->mNumChildren; c-- > 0;) todo.push_back({node->mChildren[c], below});
  }
}

}  // namespace Util
