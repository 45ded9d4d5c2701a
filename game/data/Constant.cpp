/*
 * Looks up page addresses and the support mailbox in the current settings. Page asks for the
 * settings anew on every call and nothing is kept here, so each method only supplies its path,
 * which must match the settings' key exactly.
 */
#include "data/Constant.h"

#include "base/Settings.h"

namespace
{
std::string Page(const char *path)
{
    return base::Settings::Current().GetOr(path);
}
} // namespace

std::string Constant::YsxyUrlVivo()
{
    return Page("pages.ysxy_url_vivo");
}
std::string Constant::YhxyUrlVivo()
{
    return Page("pages.yhxy_url_vivo");
}
std::string Constant::YsxyUrl()
{
    return Page("pages.ysxy_url");
}
std::string Constant::YhxyUrl()
{
    return Page("pages.yhxy_url");
}
std::string Constant::KehuUrlVivo()
{
    return Page("pages.kehu_url_vivo");
}
std::string Constant::KehuUrl()
{
    return Page("pages.kehu_url");
}
std::string Constant::POLICY()
{
    return Page("pages.policy");
}
std::string Constant::SERVIC()
{
    return Page("pages.servic");
}
std::string Constant::SupportMail()
{
    return Page("support.mail");
}
