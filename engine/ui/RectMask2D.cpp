/*
 * Registers the component as "RectMask2D"; it adds no behaviour of its own.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(engine::RectMask2D, "RectMask2D")
