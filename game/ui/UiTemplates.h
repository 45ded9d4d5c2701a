#pragma once

#include <string_view>

namespace engine
{
class Node;
}

/// Clones a node template for the UI, leaving the resource warnings in the log when it is missing.
/// A stand-in for ResourceMgr.CreateGameObject until the core services land.
engine::Node *CreateUiObject(std::string_view path);
