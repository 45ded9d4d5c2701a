#pragma once

#include "engine/Component.h"

/// Base of logic components: non-visual components that other code reaches by class through LogicMgr.
class LogicBase : public engine::Component
{
};
