#pragma once

#include <string>

/// The channel tag and the addresses of the legal and support pages. The addresses come from the
/// settings ("pages.*"); an unset address reads as "".
class Constant
{
  public:
    /// The host parameter that names the distribution channel.
    static constexpr const char *ChannelTag = "channel";
    /// The channel that gets its own support page.
    static constexpr const char *SpecialChannelName = "vivo";
    /// The product's name as the player sees it (the support mail's subject starts with it).
    static constexpr const char *kProductName = "Morvessa";

    static std::string YsxyUrlVivo();
    static std::string YhxyUrlVivo();
    static std::string YsxyUrl();
    static std::string YhxyUrl();
    static std::string KehuUrlVivo();
    static std::string KehuUrl();
    /// Privacy policy, opened from the loading scene and the settings panel.
    static std::string POLICY();
    /// Service agreement, opened from the loading scene and the settings panel.
    static std::string SERVIC();
    /// The support mailbox ("support.mail").
    static std::string SupportMail();
};
