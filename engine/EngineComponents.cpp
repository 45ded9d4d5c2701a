/*
 * Ties component names to factories, so that a component can be made from its name alone. One
 * function fills the shared registry: each entry pairs a name with a small lambda that calls
 * Component::Make for one type. The names must be registered before anything looks them up.
 */
#include "engine/EngineComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OrbitMotion.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Trail.h"

namespace engine
{

void EngineComponents::Register()
{
    // The initializer of a function-local static runs once per process, so a second engine's call
    // skips the whole list, and a concurrent first call waits until the list is complete. If a
    // registration throws, the static stays uninitialized and the next call starts again from the
    // top.
    static const bool registered = []
    {
        // Nothing at compile time links the string to the type beside it: "Text" paired with Image
        // would still build, so change both together. The lambdas capture nothing and can outlive
        // this call.
        ComponentRegistry::Register("AudioSource", [] { return Component::Make<AudioSource>(); });
        ComponentRegistry::Register("BoxCollider2D", [] { return Component::Make<BoxCollider2D>(); });
        ComponentRegistry::Register("Button", [] { return Component::Make<Button>(); });
        ComponentRegistry::Register("Canvas", [] { return Component::Make<Canvas>(); });
        ComponentRegistry::Register("CanvasGroup", [] { return Component::Make<CanvasGroup>(); });
        ComponentRegistry::Register("CircleCollider2D", [] { return Component::Make<CircleCollider2D>(); });
        ComponentRegistry::Register("EdgeCollider2D", [] { return Component::Make<EdgeCollider2D>(); });
        ComponentRegistry::Register("Image", [] { return Component::Make<Image>(); });
        ComponentRegistry::Register("InputField", [] { return Component::Make<InputField>(); });
        ComponentRegistry::Register("OrbitMotion", [] { return Component::Make<OrbitMotion>(); });
        ComponentRegistry::Register("ParticleBurst", [] { return Component::Make<ParticleBurst>(); });
        ComponentRegistry::Register("RectMask2D", [] { return Component::Make<RectMask2D>(); });
        ComponentRegistry::Register("Rigidbody2D", [] { return Component::Make<Rigidbody2D>(); });
        ComponentRegistry::Register("Slider", [] { return Component::Make<Slider>(); });
        ComponentRegistry::Register("Text", [] { return Component::Make<Text>(); });
        ComponentRegistry::Register("Toggle", [] { return Component::Make<Toggle>(); });
        ComponentRegistry::Register("ToggleGroup", [] { return Component::Make<ToggleGroup>(); });
        ComponentRegistry::Register("Trail", [] { return Component::Make<Trail>(); });
        // The value carries no meaning; it gives the static something to hold.
        return true;
    }();
    (void)registered;
}

} // namespace engine
