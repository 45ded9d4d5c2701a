/*
 * Answers requests under the prefix from a table of pages built into the program. Handle cuts the
 * prefix off the path, looks for an exact match of the rest and wraps the entry's title and text
 * in a small HTML frame. It keeps no state between requests.
 */
#include "PageApi.h"

#include <array>
#include <utility>

namespace devserver
{

namespace
{

struct Page
{
    std::string_view name;
    std::string_view title;
    std::string_view text;
};

constexpr std::string_view kPrivacy =
    "这是本地测试服务器的隐私政策示例页。游戏只收集登录与提现所需的设备标识和账户信息，"
    "不会出售或公开。正式发行时，此处换成运营方的隐私政策。";
constexpr std::string_view kAgreement =
    "这是本地测试服务器的用户协议示例页。红包金额以服务器记录为准，提现须满足活跃天数等规则。"
    "正式发行时，此处换成运营方的用户协议。";
constexpr std::string_view kSupport = "这是本地测试服务器的客服示例页。遇到问题时，请在设置中点击“联系客服”发送邮件，"
                                      "并附上游戏版本和用户 ID。";

// The "-vivo" names share their texts with the plain names, so editing a text changes both pages.
// The array's size follows from its entries.
constexpr std::array kPages = {
    Page{"privacy.html", "隐私政策", kPrivacy},     Page{"privacy-vivo.html", "隐私政策", kPrivacy},
    Page{"agreement.html", "用户协议", kAgreement}, Page{"agreement-vivo.html", "用户协议", kAgreement},
    Page{"support.html", "联系客服", kSupport},     Page{"support-vivo.html", "联系客服", kSupport},
};

} // namespace

std::optional<Reply> PageApi::Handle(const Request &request)
{
    if (!request.path.starts_with(kPrefix))
    {
        return std::nullopt;
    }
    const std::string_view name = std::string_view(request.path).substr(kPrefix.size());
    Reply reply;
    reply.contentType = "text/html;charset=utf-8";
    for (const Page &page : kPages)
    {
        // The method is tested here, so a POST to a known page ends in the 404 below.
        if (request.method == "GET" && page.name == name)
        {
            // Title and text go in unescaped, so the table must hold text that is valid inside
            // HTML.
            reply.body = "<!DOCTYPE html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\"><title>" +
                         std::string(page.title) + "</title></head>\n<body><h1>" + std::string(page.title) +
                         "</h1><p>" + std::string(page.text) + "</p></body></html>\n";
            return reply;
        }
    }
    reply.status = 404;
    reply.contentType = "text/plain;charset=utf-8";
    reply.body = "no such page";
    return reply;
}

} // namespace devserver
