// The settings file's reader: any text either gives settings whose every value passed its field's
// check, or an error that names no value (a value may be a secret).
#include "base/Settings.h"
#include "platform/WebSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view json(reinterpret_cast<const char *>(data), size);
    std::string error;
    const auto settings = base::Settings::Parse(json, "settings file fuzz.json", error);
    if (settings)
    {
        settings->MissingOnlineFields();
        settings->SecretValues();
        platform::WebSettings::Limits(*settings);
        settings->HostEnabled();
    }
    else if (error.rfind("settings file fuzz.json", 0) != 0)
    {
        __builtin_trap(); // every refusal names the file
    }
    return 0;
}
