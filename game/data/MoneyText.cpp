#include "data/MoneyText.h"

#include <charconv>
#include <cmath>

namespace
{

std::string FixedText(double value, int decimals)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

} // namespace

std::string MoneyText::Fixed(float value, int decimals)
{
    if (!std::isfinite(value))
    {
        return FixedText(0.0, decimals);
    }
    const double exact = static_cast<double>(value);
    // to_chars rounds an exact tie to even; the game's format rounds it away from zero. A tie is a
    // value whose exact decimal ends in 5 one place past the last decimal shown.
    const std::string longer = FixedText(exact, decimals + 1);
    double back = 0.0;
    std::from_chars(longer.data(), longer.data() + longer.size(), back);
    if (back == exact && longer.back() == '5')
    {
        const double step = std::pow(10.0, -decimals);
        const double truncated = std::trunc(exact / step) * step;
        return FixedText(truncated + std::copysign(step, exact), decimals);
    }
    return FixedText(exact, decimals);
}

float MoneyText::Round(float value, int decimals)
{
    const std::string text = Fixed(value, decimals);
    float out = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}
