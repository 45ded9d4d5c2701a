#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// The four UI layers under the canvas. The value is the layer's draw order (higher on top);
/// the text is the layer node's name.
enum class LayerType : std::int32_t
{
    Scene = 50,
    Panel = 200,
    Tips = 400,
    Notice = 1000,
};

/// Every layer in ascending draw order.
inline constexpr std::array<LayerType, 4> kAllLayerTypes{LayerType::Scene, LayerType::Panel, LayerType::Tips,
                                                         LayerType::Notice};

std::string_view ToString(LayerType type);
