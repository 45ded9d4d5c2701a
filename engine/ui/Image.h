#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <memory>
#include <string>

namespace engine
{

class Sprite;

/// How an image covers its rectangle.
enum class ImageType
{
    Simple, ///< the sprite stretched over the rectangle
    Sliced, ///< nine slices: corners keep their size, edges and centre stretch
    Filled, ///< only the fill amount's share of the sprite, cut by the fill method
};

enum class FillMethod
{
    Horizontal,
    Vertical,
    Radial360,
};

/// Where a fill starts. Horizontal: Left or Right; vertical: Bottom or Top; radial: any of the four.
enum class FillOrigin
{
    Bottom,
    Right,
    Top,
    Left,
};

/// Slice borders in sprite pixels (which are also UI units).
struct ImageBorder
{
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

/// A sprite (or a plain colour when there is none) stretched over its node's UI rectangle.
/// As a raycast target it catches pointer events.
///
/// Template fields: "sprite", "color", "raycastTarget", "nativeSize", "imageType" ("Simple", "Sliced",
/// "Filled"), "border" [left, bottom, right, top], "fillMethod" ("Horizontal", "Vertical", "Radial360"),
/// "fillOrigin" ("Bottom", "Right", "Top", "Left"), "fillAmount", "fillClockwise".
class Image : public Component
{
  public:
    const std::shared_ptr<Sprite> &GetSprite() const
    {
        return m_sprite;
    }
    void SetSprite(std::shared_ptr<Sprite> sprite)
    {
        m_sprite = std::move(sprite);
    }
    Color GetColor() const
    {
        return m_color;
    }
    void SetColor(Color color)
    {
        m_color = color;
    }
    bool IsRaycastTarget() const
    {
        return m_raycastTarget;
    }
    void SetRaycastTarget(bool target)
    {
        m_raycastTarget = target;
    }
    /// Whether a pointer at `worldPoint` (canvas units) that lies in the rectangle hits this image;
    /// images with a clickable area other than their rectangle narrow it down.
    virtual bool IsRaycastLocationValid(Vec2 /*worldPoint*/) const
    {
        return true;
    }
    /// Sets the rectangle's size to the sprite's pixel size.
    void SetNativeSize();

    ImageType GetType() const
    {
        return m_type;
    }
    void SetType(ImageType type)
    {
        m_type = type;
    }
    const ImageBorder &GetBorder() const
    {
        return m_border;
    }
    void SetBorder(ImageBorder border)
    {
        m_border = border;
    }
    FillMethod GetFillMethod() const
    {
        return m_fillMethod;
    }
    void SetFillMethod(FillMethod method)
    {
        m_fillMethod = method;
    }
    FillOrigin GetFillOrigin() const
    {
        return m_fillOrigin;
    }
    void SetFillOrigin(FillOrigin origin)
    {
        m_fillOrigin = origin;
    }
    /// 0..1; values outside are clamped.
    float GetFillAmount() const
    {
        return m_fillAmount;
    }
    void SetFillAmount(float amount)
    {
        m_fillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
    }
    bool IsFillClockwise() const
    {
        return m_fillClockwise;
    }
    void SetFillClockwise(bool clockwise)
    {
        m_fillClockwise = clockwise;
    }

    void Deserialize(TemplateReader &reader) override;

  private:
    std::shared_ptr<Sprite> m_sprite;
    Color m_color;
    bool m_raycastTarget = true;
    ImageType m_type = ImageType::Simple;
    ImageBorder m_border;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = FillOrigin::Left;
    float m_fillAmount = 1.0f;
    bool m_fillClockwise = true;
};

} // namespace engine
