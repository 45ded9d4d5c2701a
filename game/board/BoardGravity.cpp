/*
 * Puts the gravity read by Deserialize into the scene when the component wakes.
 */
#include "board/BoardGravity.h"

#include "engine/Engine.h"
#include "engine/TemplateReader.h"

void BoardGravity::Deserialize(engine::TemplateReader &reader)
{
    reader.Read("gravity", gravity);
}

void BoardGravity::Awake()
{
    engine::Engine::Get().GetScene().SetGravity(gravity);
}
