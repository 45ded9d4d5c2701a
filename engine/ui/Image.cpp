#include "engine/ui/Image.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TemplateReader.h"

ENGINE_REGISTER_COMPONENT(engine::Image, "Image")

namespace engine
{

void Image::SetNativeSize()
{
    if (m_sprite)
    {
        GetNode().SetSizeDelta({static_cast<float>(m_sprite->GetWidth()), static_cast<float>(m_sprite->GetHeight())});
    }
}

void Image::Deserialize(TemplateReader &reader)
{
    std::string sprite;
    reader.Read("sprite", sprite);
    if (!sprite.empty())
    {
        m_sprite = Resources::Get().Load<Sprite>(sprite);
        if (!m_sprite)
        {
            Log::Warning("template " + reader.TemplatePath() + ": no sprite \"" + sprite + "\"");
        }
    }
    reader.Read("color", m_color);
    reader.Read("raycastTarget", m_raycastTarget);
    bool nativeSize = false;
    reader.Read("nativeSize", nativeSize);
    if (nativeSize)
    {
        SetNativeSize();
    }
}

} // namespace engine
