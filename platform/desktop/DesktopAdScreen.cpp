/*
 * Builds and tracks the ads on screen: at most one full-screen ad, one banner per placement and
 * one native card per view id. Showing an ad picks a built-in creative by index, assembles a
 * canvas of boxes, labels and buttons, records it in m_fullScreen, m_banners or m_cards, and then
 * raises Shown to m_listener. Button handlers hold only a key or nothing, and the Press methods
 * look the ad up again, so pressing one that has gone returns false. Update must keep being called
 * with the clock that ShowFullScreen was given, because it alone runs the countdown and unlocks
 * the close button. Removing, replacing or clearing ads raises no event; only presses report a
 * close.
 */
#include "platform/desktop/DesktopAdScreen.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TemplateReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

using engine::Color;
using engine::Node;
using engine::Vec2;

/// Made-up advertisers the desktop network serves.
struct Creative
{
    // The icons of banners and cards show the first three bytes of this as the initial, so it has
    // to start with a character that takes three bytes in UTF-8, as these Chinese names do.
    const char *brand;
    const char *tagline;
    const char *callToAction;
    Color background;
    Color accent;
    // Fills two of the three discs of the product shot; the accent fills the third.
    Color product;
};

// Takes channels from 0 to 255 and gives an opaque colour; Rgb(255, 0, 0) becomes {1, 0, 0, 1}.
constexpr Color Rgb(int r, int g, int b)
{
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

const Creative kCreatives[] = {
    {"晴川果园", "赣南脐橙 产地直发 次日达", "立即购买", Rgb(255, 243, 224), Rgb(239, 108, 0), Rgb(255, 152, 0)},
    {"星途旅行", "周末去海边 机票低至199元", "查看详情", Rgb(225, 245, 254), Rgb(2, 119, 189), Rgb(79, 195, 247)},
    {"铁匠传说", "热门新游 登录就送十连抽", "免费下载", Rgb(237, 231, 246), Rgb(94, 53, 177), Rgb(149, 117, 205)},
    {"轻氧健身", "每天十分钟 在家练出好身材", "立即体验", Rgb(232, 245, 233), Rgb(46, 125, 50), Rgb(102, 187, 106)},
};

// Accepts any index by wrapping it into the table. The second remainder is for negative ones: with
// four rows, -1 % 4 is -1, adding 4 gives 3, and 3 % 4 picks the last row. Rows can therefore be
// added without touching the callers.
const Creative &CreativeAt(int index)
{
    const int count = static_cast<int>(std::size(kCreatives));
    return kCreatives[((index % count) + count) % count];
}

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kInk = Rgb(33, 33, 33);
constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.55f};

std::shared_ptr<engine::Sprite> Circle()
{
    return engine::Engine::Get().GetResources().Load<engine::Sprite>("UI/circle");
}

// Each ad gets a root canvas of its own, so destroying that one node takes the whole ad down, and
// `order` decides which ad lies above which.
Node &Canvas(const std::string &name, int order)
{
    Node &node = Node::CreateUi(name);
    node.SetSizeDelta({engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight});
    node.AddComponent<engine::Canvas>().SetSortingOrder(order);
    return node;
}

/// A plain rectangle of `color`, `size` units large, centred `centre` units from its parent's centre.
Node &Box(Node &parent, const std::string &name, Vec2 centre, Vec2 size, Color color, bool catchesPointer = false)
{
    Node &node = Node::CreateUi(name, &parent);
    node.SetAnchoredPosition(centre);
    node.SetSizeDelta(size);
    auto &image = node.AddComponent<engine::Image>();
    image.SetColor(color);
    // Off unless asked for, so decoration laid over a button does not take the pointer from it.
    image.SetRaycastTarget(catchesPointer);
    return node;
}

// `centre` is relative to the parent's centre, as for Box. Wrapping is on, so text too wide for
// `size` breaks into lines; callers that need a single line pick the font size with FitOneLine
// first.
engine::Text &Label(Node &parent, const std::string &name, const std::string &text, Vec2 centre, Vec2 size,
                    int fontSize, Color color, engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter)
{
    Node &node = Node::CreateUi(name, &parent);
    node.SetAnchoredPosition(centre);
    node.SetSizeDelta(size);
    auto &label = node.AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(alignment);
    label.SetWrapping(true);
    return label;
}

Node &ButtonBox(Node &parent, const std::string &name, Vec2 centre, Vec2 size, Color color, std::function<void()> press)
{
    Node &node = Box(parent, name, centre, size, color, true);
    node.AddComponent<engine::Button>().onClick.Connect(std::move(press)).Release();
    return node;
}

/// The product shot: three discs of the advertiser's colours.
void Product(Node &parent, const Creative &creative, Vec2 centre, float size)
{
    const auto sprite = Circle();
    const struct
    {
        float dx, dy, scale;
        Color color;
    } discs[] = {{-0.28f, -0.08f, 0.55f, creative.product},
                 {0.26f, -0.12f, 0.48f, creative.accent},
                 {0.0f, 0.18f, 0.62f, creative.product}};
    // Offsets and diameters are fractions of `size`, so the shot scales as a whole. With size 560
    // the first disc is 308 units across and sits 156.8 left of and 44.8 below `centre`.
    for (const auto &disc : discs)
    {
        Node &node = Box(parent, "Product", {centre.x + disc.dx * size, centre.y + disc.dy * size},
                         {disc.scale * size, disc.scale * size}, disc.color);
        node.GetComponent<engine::Image>()->SetSprite(sprite);
    }
    Box(parent, "Shine", {centre.x - 0.05f * size, centre.y + 0.3f * size}, {0.14f * size, 0.14f * size},
        {1.0f, 1.0f, 1.0f, 0.7f})
        .GetComponent<engine::Image>()
        ->SetSprite(sprite);
}

/// "#rrggbb", or "#aarrggbb" with the alpha first as the phone's layouts write it.
Color LayoutColor(const std::string &text, Color fallback)
{
    std::string rgba = text;
    // Only the nine-character form needs its alpha moved to the end: "#80ff0000" becomes
    // "#ff000080". Other text goes to the parser unchanged, and what it rejects, an empty string
    // included, yields the fallback.
    if (text.size() == 9 && text[0] == '#')
    {
        rgba = "#" + text.substr(3) + text.substr(1, 2);
    }
    Color color;
    return engine::ParseHexColor(rgba, color) ? color : fallback;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per character:
// "广告" is six bytes and counts as 2.
int CodePoints(const std::string &text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

/// `size`, or smaller so that `text` (CJK: a glyph is about one em wide) stays on one line of `width`.
int FitOneLine(const std::string &text, float width, float size)
{
    // At least one glyph is assumed so that empty text does not divide by zero. A tagline of 13
    // characters on a width of 500 is capped at 38, since 500 / 13 is 38.46 and the cast rounds
    // down.
    const float glyphs = static_cast<float>(std::max(1, CodePoints(text)));
    return std::max(1, static_cast<int>(std::min(size, width / glyphs)));
}

/// A layout text size (density-independent points on a phone) in UI units.
int LayoutTextSize(int points)
{
    // Treats the screen as 360 points wide, then divides by the canvas scale to get from pixels to
    // units. On a 1080-pixel-wide screen 14 points are 42 pixels, which is 42 units at scale 1 and
    // 84 at scale 0.5.
    const float pixels = static_cast<float>(points) * static_cast<float>(engine::Screen::GetWidth()) / 360.0f;
    return std::max(1, static_cast<int>(std::lround(pixels / engine::Screen::GetScale())));
}

} // namespace

// Calls the listener directly, before the caller goes on, so callers bring their own state up to
// date first: the listener may call back into this screen.
void DesktopAdScreen::Raise(Event::Kind kind, AdFormat format, const Shown &shown, bool completed)
{
    if (m_listener)
    {
        m_listener(Event{kind, format, shown.placement, shown.info, completed});
    }
}

void DesktopAdScreen::ShowFullScreen(AdFormat format, const std::string &placement, const AdCallbackInfo &info,
                                     int creativeIndex, double seconds, double now)
{
    // An ad that is still up is replaced without a Closed event. Its record stays in m_fullScreen
    // until the new one is moved over it below.
    if (m_fullScreen)
    {
        engine::Destroy(m_fullScreen->root);
    }
    const Creative &creative = CreativeAt(creativeIndex);
    const bool video = format == AdFormat::RewardedVideo;
    Node &root = Canvas(kFullScreenNode, kFullScreenOrder);
    // The backdrop covers the whole screen, a band the game keeps for a banner too, and catches every
    // pointer: nothing reaches the game or a banner under the ad.
    const float scale = engine::Screen::GetScale();
    const float screenWidth = static_cast<float>(engine::Screen::GetWidth());
    const float screenHeight = static_cast<float>(engine::Screen::GetHeight());
    // Each side takes the larger of the reference size and the real screen in canvas units, so no
    // strip stays open when the screen's shape differs from the reference.
    Box(root, "Backdrop", engine::Screen::ScreenToCanvas({screenWidth / 2.0f, screenHeight / 2.0f}),
        {std::max(engine::Screen::kReferenceWidth, screenWidth / scale),
         std::max(engine::Screen::kReferenceHeight, screenHeight / scale)},
        Rgb(18, 18, 24), true);

    Node &click =
        ButtonBox(root, kClickArea, {0.0f, 90.0f}, {1000.0f, 1340.0f}, creative.background, [this] { PressClick(); });
    Label(click, "Brand", creative.brand, {0.0f, 520.0f}, {900.0f, 140.0f}, 110, creative.accent);
    Label(click, "Tagline", creative.tagline, {0.0f, 380.0f}, {900.0f, 120.0f}, 52, kInk);
    Product(click, creative, {0.0f, -40.0f}, 560.0f);
    Label(click, "Hint", video ? "视频广告" : "点击了解更多", {0.0f, -520.0f}, {900.0f, 80.0f}, 40,
          {kInk.r, kInk.g, kInk.b, 0.6f});

    // Filled in locally and stored once complete. The button handlers capture only `this` and read
    // m_fullScreen when pressed, so moving the record later does not disturb them.
    FullScreenAd ad;
    if (video)
    {
        Box(click, "Track", {0.0f, -640.0f}, {1000.0f, 24.0f}, {0.0f, 0.0f, 0.0f, 0.15f});
        // Lies exactly over the track and starts empty; Update fills it. An interstitial has no
        // bar, so its `progress` stays unset and Update skips that step.
        auto &progress = *Box(click, "Img_AdProgress", {0.0f, -640.0f}, {1000.0f, 24.0f}, creative.accent)
                              .GetComponent<engine::Image>();
        progress.SetType(engine::ImageType::Filled);
        progress.SetFillAmount(0.0f);
        ad.progress = progress;
    }
    Node &cta =
        ButtonBox(root, "Btn_AdCta", {0.0f, -760.0f}, {720.0f, 150.0f}, creative.accent, [this] { PressClick(); });
    Label(cta, "Label", creative.callToAction, {0.0f, 0.0f}, {700.0f, 140.0f}, 64, kWhite);

    Node &tag = Box(root, "AdTag", {-455.0f, 885.0f}, {130.0f, 64.0f}, kShade);
    Label(tag, "Label", "广告", {0.0f, 0.0f}, {130.0f, 64.0f}, 36, kWhite);
    Node &pill = Box(root, "CountdownPill", {190.0f, 885.0f}, {420.0f, 80.0f}, kShade);
    ad.countdown = Label(pill, kCountdown, "", {0.0f, 0.0f}, {420.0f, 80.0f}, 40, kWhite);
    Node &close = ButtonBox(root, kCloseButton, {470.0f, 885.0f}, {100.0f, 100.0f}, kShade, [this] { PressClose(); });
    close.GetComponent<engine::Image>()->SetSprite(Circle());
    Label(close, "Label", "×", {0.0f, 4.0f}, {100.0f, 100.0f}, 80, kWhite);
    // Hidden until Update sees the countdown reach zero.
    close.SetActive(false);

    ad.root = root;
    ad.placement = placement;
    ad.info = info;
    ad.format = format;
    ad.shownAt = now;
    ad.seconds = seconds;
    ad.close = close;
    // The record must be stored before Raise and Update, which both read it. Raising Shown ahead
    // of Update keeps the events in order even when `seconds` is 0, as Update then completes the
    // ad at once. The same call also writes the first countdown text, which was left empty above.
    m_fullScreen = std::move(ad);
    m_shown[static_cast<std::size_t>(format)]++;
    Raise(Event::Kind::Shown, format, *m_fullScreen);
    Update(now);
}

// Works from the time passed since the ad was shown rather than adding up steps, so late or
// skipped calls do no harm. For a 5-second ad shown at 10.0, a call at 13.2 finds 3.2 elapsed and
// 1.8 left.
void DesktopAdScreen::Update(double now)
{
    if (!m_fullScreen)
    {
        return;
    }
    FullScreenAd &ad = *m_fullScreen;
    ad.now = now;
    const double elapsed = now - ad.shownAt;
    const double left = std::max(0.0, ad.seconds - elapsed);
    const bool video = ad.format == AdFormat::RewardedVideo;
    if (engine::Image *progress = ad.progress.Get())
    {
        // A countdown of zero seconds counts as full instead of dividing by zero.
        progress->SetFillAmount(ad.seconds > 0.0 ? static_cast<float>(elapsed / ad.seconds) : 1.0f);
    }
    if (engine::Text *label = ad.countdown.Get())
    {
        // Rounded up so that the label does not reach 0 while time is left: 1.8 seconds reads as
        // 2, and 0.1 still reads as 1.
        const int whole = static_cast<int>(std::ceil(left));
        if (left > 0.0)
        {
            label->SetText(std::to_string(whole) + (video ? " 秒后可领取奖励" : " 秒后可关闭"));
        }
        else
        {
            label->SetText(video ? "已获得奖励" : "可以关闭");
        }
    }
    // `completed` latches, so later calls neither raise Completed again nor touch the button. It
    // is set before the event because PressClose refuses until then. Raise comes last because `ad`
    // refers into m_fullScreen, which a listener can empty by closing the ad.
    if (left <= 0.0 && !ad.completed)
    {
        ad.completed = true;
        if (Node *close = ad.close.Get())
        {
            close->SetActive(true);
        }
        Raise(Event::Kind::Completed, ad.format, ad);
    }
}

std::optional<DesktopAdScreen::FullScreen> DesktopAdScreen::ShownFullScreen() const
{
    if (!m_fullScreen)
    {
        return std::nullopt;
    }
    // Measured at the time of the last Update, not at the moment of asking, so the answer agrees
    // with the countdown on screen.
    const double left = std::max(0.0, m_fullScreen->seconds - (m_fullScreen->now - m_fullScreen->shownAt));
    return FullScreen{m_fullScreen->format, m_fullScreen->placement, left, m_fullScreen->completed};
}

// The check on `completed` also covers direct calls that bypass the hidden button: an ad cannot be
// closed before its countdown ends, and false tells the caller that nothing happened.
bool DesktopAdScreen::PressClose()
{
    if (!m_fullScreen || !m_fullScreen->completed)
    {
        return false;
    }
    // Moved out and cleared before Closed is raised, so the listener already finds the screen free
    // and can show another ad without this code wiping it afterwards.
    FullScreenAd ad = std::move(*m_fullScreen);
    m_fullScreen.reset();
    engine::Destroy(ad.root);
    Raise(Event::Kind::Closed, ad.format, ad, ad.completed);
    return true;
}

// Serves both the large click area and the call-to-action button. It is allowed during the
// countdown, leaves the ad up, and raises Clicked again on every press.
bool DesktopAdScreen::PressClick()
{
    if (!m_fullScreen)
    {
        return false;
    }
    Raise(Event::Kind::Clicked, m_fullScreen->format, *m_fullScreen);
    return true;
}

void DesktopAdScreen::ShowBanner(const std::string &placement, const AdCallbackInfo &info, int creative,
                                 BannerPosition position, int heightPixels)
{
    // Showing a placement twice replaces its banner instead of stacking a second strip, and gives
    // the record below a fresh start.
    RemoveBanner(placement);
    BannerAd &banner = m_banners[placement];
    // BuildBanner reads the placement, position and height from the record, so they have to be set
    // before it runs.
    banner.placement = placement;
    banner.info = info;
    banner.position = position;
    banner.heightPixels = heightPixels;
    BuildBanner(banner, creative);
    m_shown[static_cast<std::size_t>(AdFormat::Banner)]++;
    Raise(Event::Kind::Shown, AdFormat::Banner, banner);
}

// Swaps the creative while keeping position and height. It adds to the count of shown banners but
// raises no event, so a caller that wants the refresh reported must do so itself. A banner removed
// in the meantime is left alone.
void DesktopAdScreen::RefreshBanner(const std::string &placement, const AdCallbackInfo &info, int creative)
{
    const auto it = m_banners.find(placement);
    if (it == m_banners.end())
    {
        return;
    }
    engine::Destroy(it->second.root);
    it->second.info = info;
    BuildBanner(it->second, creative);
    m_shown[static_cast<std::size_t>(AdFormat::Banner)]++;
}

void DesktopAdScreen::BuildBanner(BannerAd &banner, int creativeIndex)
{
    const Creative &creative = CreativeAt(creativeIndex);
    // The strip spans the screen's edge in screen pixels, as a phone's banner view does, wherever the
    // game's canvas sits (it may keep a band free for the banner).
    const float scale = engine::Screen::GetScale();
    const float pixels = static_cast<float>(banner.heightPixels);
    const float screenWidth = static_cast<float>(engine::Screen::GetWidth());
    // Screen pixels count down from the top edge. For a 150-pixel banner at the bottom of a
    // 1920-pixel-high screen, `top` is 1770 and the strip's centre lies at 1845.
    const float top =
        banner.position == BannerPosition::Bottom ? static_cast<float>(engine::Screen::GetHeight()) - pixels : 0.0f;
    const Vec2 centre = engine::Screen::ScreenToCanvas({screenWidth / 2.0f, top + pixels / 2.0f});
    const float width = screenWidth / scale;
    const float height = pixels / scale;
    Node &root = Canvas(std::string(kBannerNode) + "_" + banner.placement, kBannerOrder);
    // The handlers outlive this call and the record may be erased, so they capture a copy of the
    // name and not the `banner` reference.
    const std::string placement = banner.placement;
    Node &strip = ButtonBox(root, "Btn_BannerClick", centre, {width, height}, creative.background,
                            [this, placement] { PressBanner(placement, false); });
    Box(strip, "Rule", {0.0f, height / 2.0f - 2.0f}, {width, 4.0f}, creative.accent);
    const float icon = height * 0.72f;
    Node &logo = Box(strip, "Icon", {-width / 2.0f + 20.0f + icon / 2.0f, 0.0f}, {icon, icon}, creative.accent);
    Label(logo, "Initial", std::string(creative.brand).substr(0, 3), {0.0f, 0.0f}, {icon, icon},
          static_cast<int>(icon * 0.55f), kWhite);
    // Just right of the icon. The text boxes are 500 wide and placed by their centres, hence the
    // 250 added below. A strip 1080 by 150 units has an icon of 108, so the text starts at -392
    // and its boxes centre on -142.
    const float textLeft = -width / 2.0f + 40.0f + icon;
    Label(strip, "Brand", creative.brand, {textLeft + 250.0f, height * 0.2f}, {500.0f, height * 0.45f},
          FitOneLine(creative.brand, 500.0f, height * 0.32f), kInk, engine::TextAlignment::MiddleLeft);
    Label(strip, "Tagline", creative.tagline, {textLeft + 250.0f, -height * 0.22f}, {500.0f, height * 0.4f},
          FitOneLine(creative.tagline, 500.0f, height * 0.22f), {kInk.r, kInk.g, kInk.b, 0.7f},
          engine::TextAlignment::MiddleLeft);
    Node &cta = Box(strip, "Cta", {width / 2.0f - 170.0f, 0.0f}, {220.0f, height * 0.56f}, creative.accent);
    Label(cta, "Label", creative.callToAction, {0.0f, 0.0f}, {220.0f, height * 0.56f},
          FitOneLine(creative.callToAction, 220.0f * 0.9f, height * 0.22f), kWhite);
    Node &tag = Box(strip, "AdTag", {width / 2.0f - 30.0f, -height / 2.0f + 16.0f}, {60.0f, 32.0f}, kShade);
    Label(tag, "Label", "广告", {0.0f, 0.0f}, {60.0f, 32.0f}, 20, kWhite);
    Node &close = ButtonBox(strip, "Btn_BannerClose", {width / 2.0f - 26.0f, height / 2.0f - 26.0f}, {44.0f, 44.0f},
                            kShade, [this, placement] { PressBanner(placement, true); });
    close.GetComponent<engine::Image>()->SetSprite(Circle());
    Label(close, "Label", "×", {0.0f, 2.0f}, {44.0f, 44.0f}, 36, kWhite);
    // RefreshBanner and RemoveBanner take the strip down through this root, so a rebuild has to
    // replace it.
    banner.root = root;
}

// Does nothing for a placement without a banner, which lets ShowBanner call it unconditionally.
void DesktopAdScreen::RemoveBanner(const std::string &placement)
{
    if (const auto it = m_banners.find(placement); it != m_banners.end())
    {
        engine::Destroy(it->second.root);
        m_banners.erase(it);
    }
}

bool DesktopAdScreen::IsBannerShown(const std::string &placement) const
{
    return m_banners.contains(placement);
}

// A click leaves the banner up; a close takes it down and then reports it.
bool DesktopAdScreen::PressBanner(const std::string &placement, bool close)
{
    const auto it = m_banners.find(placement);
    if (it == m_banners.end())
    {
        return false;
    }
    if (!close)
    {
        Raise(Event::Kind::Clicked, AdFormat::Banner, it->second);
        return true;
    }
    // Copied because RemoveBanner erases the entry that `it` points to, while Closed still needs
    // its placement and info. Removing first means the listener no longer finds the banner shown.
    const BannerAd banner = it->second;
    RemoveBanner(placement);
    Raise(Event::Kind::Closed, AdFormat::Banner, banner);
    return true;
}

// Draws a native card from the game's layout, which is in screen pixels with the card placed on
// the screen and its elements placed relative to the card. A card already drawn for the same view
// is replaced.
void DesktopAdScreen::ShowCard(std::uint64_t view, const std::string &placement, const AdCallbackInfo &info,
                               int creativeIndex, const NativeAdLayout &layout)
{
    RemoveCard(view);
    const Creative &creative = CreativeAt(creativeIndex);
    const float scale = engine::Screen::GetScale();
    Node &root = Canvas(std::string(kCardNode) + "_" + std::to_string(view), kCardOrder);
    const NativeAdElement &c = layout.card;
    // Screen pixels (top-left origin) to the canvas: the centre of a rectangle, its size in units.
    const auto place = [scale](float x, float y, float w, float h)
    {
        const Vec2 centre = engine::Screen::ScreenToCanvas({x + w / 2.0f, y + h / 2.0f});
        return std::pair<Vec2, Vec2>{centre, {w / scale, h / scale}};
    };
    const auto [cardCentre, cardSize] = place(static_cast<float>(c.x), static_cast<float>(c.y),
                                              static_cast<float>(c.width), static_cast<float>(c.height));
    Node &card = Box(root, "Card", cardCentre, cardSize, LayoutColor(c.background, kWhite), true);
    // The card's elements do not always fit it; like the phone's view, it cuts them off at its edge.
    card.AddComponent<engine::RectMask2D>();
    const std::string placementCopy = placement;
    // A named copy: lambdas may not capture structured bindings before clang 16.
    const Vec2 cardExtent = cardSize;
    const auto element = [&](const NativeAdElement &e, const std::string &name, bool clickable) -> Node &
    {
        const Vec2 size{static_cast<float>(e.width) / scale, static_cast<float>(e.height) / scale};
        // Turns an offset from the card's top-left corner, y down, into one from its centre, y up.
        // At scale 1, an element at (20, 30) sized 200 by 100 in a card of 1000 by 600 gets the
        // centre (-380, 220).
        const Vec2 centre{(static_cast<float>(e.x) + static_cast<float>(e.width) / 2.0f) / scale - cardExtent.x / 2.0f,
                          cardExtent.y / 2.0f -
                              (static_cast<float>(e.y) + static_cast<float>(e.height) / 2.0f) / scale};
        const Color color = LayoutColor(e.background, kWhite);
        if (!clickable)
        {
            return Box(card, name, centre, size, color);
        }
        // Captures the view id by value, so a press finds whatever record that view has at the
        // time.
        return ButtonBox(card, name, centre, size, color, [this, view] { PressCard(view, false); });
    };
    // A label fills the part of its element that the card shows, shrunk to fit when it would not.
    const auto text = [&](Node &parent, const NativeAdElement &e, const std::string &value)
    {
        // Intersects the element with the card. An element at y 560 and 100 high in a card 600
        // high shows only 560 to 600, so its label is 40 pixels high and moves up 30 from the
        // element's centre.
        const float top = static_cast<float>(std::max(e.y, 0));
        const float bottom = static_cast<float>(std::min(e.y + e.height, c.height));
        const float left = static_cast<float>(std::max(e.x, 0));
        const float right = static_cast<float>(std::min(e.x + e.width, c.width));
        const Vec2 size{std::max(0.0f, right - left) / scale, std::max(0.0f, bottom - top) / scale};
        const Vec2 centre{
            ((left + right) / 2.0f - static_cast<float>(e.x) - static_cast<float>(e.width) / 2.0f) / scale,
            (static_cast<float>(e.y) + static_cast<float>(e.height) / 2.0f - (top + bottom) / 2.0f) / scale};
        const int glyphs = std::max(1, CodePoints(value));
        // Limits the glyphs to 70% of the visible height and to an equal share of 92% of the
        // width. An element wholly outside the card gives 0 here, which is why the font size below
        // is held to at least 1.
        const int fit = static_cast<int>(std::min(size.y * 0.7f, size.x * 0.92f / static_cast<float>(glyphs)));
        Label(parent, "Label", value, centre, size, std::max(1, std::min(LayoutTextSize(e.textSize), fit)),
              LayoutColor(e.textColor, kInk));
    };

    Node &image = element(layout.mainImage, "Btn_NativeClick", true);
    // Replaces the background that the layout asked for with the advertiser's own.
    image.GetComponent<engine::Image>()->SetColor(creative.background);
    const Vec2 imageSize = image.GetSizeDelta();
    // Product on the left, tagline on the right: in an image 600 units wide the product centres on
    // -132 and the tagline's box runs from -30 to 270.
    Product(image, creative, {-imageSize.x * 0.22f, 0.0f}, std::min(imageSize.x, imageSize.y) * 0.9f);
    Label(image, "Tagline", creative.tagline, {imageSize.x * 0.2f, 0.0f}, {imageSize.x * 0.5f, imageSize.y * 0.8f},
          LayoutTextSize(layout.mainImage.textSize), creative.accent);
    Node &icon = element(layout.appIcon, "AppIcon", false);
    const Vec2 iconSize = icon.GetSizeDelta();
    const float side = std::min(iconSize.x, iconSize.y) * 0.8f;
    Node &badge = Box(icon, "Badge", {0.0f, 0.0f}, {side, side}, creative.accent);
    Label(badge, "Initial", std::string(creative.brand).substr(0, 3), {0.0f, 0.0f}, {side, side},
          static_cast<int>(side * 0.55f), kWhite);
    text(element(layout.adLogo, "AdLogo", false), layout.adLogo, "广告");
    text(element(layout.title, "Title", true), layout.title, creative.brand);
    text(element(layout.description, "Description", false), layout.description, creative.tagline);
    text(element(layout.callToAction, "Btn_NativeCta", true), layout.callToAction, creative.callToAction);
    // Centred 30 units in from the top-right corner; being 44 wide, it keeps a margin of 8.
    Node &close = ButtonBox(card, "Btn_NativeClose", {cardSize.x / 2.0f - 30.0f, cardSize.y / 2.0f - 30.0f},
                            {44.0f, 44.0f}, kShade, [this, view] { PressCard(view, true); });
    close.GetComponent<engine::Image>()->SetSprite(Circle());
    Label(close, "Label", "×", {0.0f, 2.0f}, {44.0f, 44.0f}, 36, kWhite);

    // Raise below reads this local record rather than the one in m_cards, so a listener may remove
    // the card during the event.
    Shown shown;
    shown.root = root;
    shown.placement = placementCopy;
    shown.info = info;
    m_cards[view] = shown;
    m_shown[static_cast<std::size_t>(AdFormat::Native)]++;
    Raise(Event::Kind::Shown, AdFormat::Native, shown);
}

void DesktopAdScreen::RemoveCard(std::uint64_t view)
{
    if (const auto it = m_cards.find(view); it != m_cards.end())
    {
        engine::Destroy(it->second.root);
        m_cards.erase(it);
    }
}

int DesktopAdScreen::CardCount() const
{
    return static_cast<int>(m_cards.size());
}

// Returns null for a view that has no card.
engine::Node *DesktopAdScreen::Card(std::uint64_t view) const
{
    const auto it = m_cards.find(view);
    return it == m_cards.end() ? nullptr : it->second.root.Get();
}

// Unlike a banner, a card stays up when its close button is pressed: CloseCard only passes the
// wish on, and the card goes when RemoveCard or Clear is called.
bool DesktopAdScreen::PressCard(std::uint64_t view, bool close)
{
    const auto it = m_cards.find(view);
    if (it == m_cards.end())
    {
        return false;
    }
    Raise(close ? Event::Kind::CloseCard : Event::Kind::Clicked, AdFormat::Native, it->second);
    return true;
}

// Takes everything down without raising Closed, whatever the countdown says. The counts of ads
// shown are kept.
void DesktopAdScreen::Clear()
{
    if (m_fullScreen)
    {
        engine::Destroy(m_fullScreen->root);
        m_fullScreen.reset();
    }
    for (auto &[placement, banner] : m_banners)
    {
        engine::Destroy(banner.root);
    }
    m_banners.clear();
    for (auto &[view, card] : m_cards)
    {
        engine::Destroy(card.root);
    }
    m_cards.clear();
}

} // namespace platform
