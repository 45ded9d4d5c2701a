#pragma once

#include <any>
#include <vector>

/// The arguments a panel or scene is shown with: an array of values of any type, read back with
/// std::any_cast by the view that knows what it was given.
using ViewArgs = std::vector<std::any>;
