/*
 * Loads a gravity vector from template data and hands it to the scene on Awake.
 */
#include "board/BoardGravity.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/TemplateReader.h"

ENGINE_REGISTER_COMPONENT(BoardGravity, "BoardGravity")

void BoardGravity::Deserialize(engine::TemplateReader &reader)
{
    reader.Read("gravity", gravity);
}

void BoardGravity::Awake()
{
    // Nothing here reapplies the field if it changes later.
    engine::Engine::Get().GetScene().SetGravity(gravity);
}
