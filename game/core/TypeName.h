#pragma once

#include <string>
#include <typeinfo>

/// The readable, namespace-qualified name of a type ("LogicTips", "engine::Node"), for keys and messages.
std::string TypeName(const std::type_info &type);
