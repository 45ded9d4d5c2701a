/*
 * Looks a node up by exact name, depth first from the root, keeping the first match.
 */
#include "core/ComponentEx.h"

engine::Node *ComponentEx::SeachNode(engine::Node &root, std::string_view name)
{
    engine::Node *found = nullptr;
    root.VisitDepthFirst(true,
                         [&](const engine::Node &node)
                         {
                             if (node.GetName() == name)
                             {
                                 // The visitor sees const nodes, but the caller's root was
                                 // mutable.
                                 found = const_cast<engine::Node *>(&node);
                             }
                             return found == nullptr;
                         });
    return found;
}
