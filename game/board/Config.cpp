/*
 * Runs the board: it fills the launch slot and the checkpoint display, holds the spheres still
 * while a dialog is up, and collects the landed ones for the player record. Awake ties this
 * together, leading the panel signals to SetFreeZeAll and isWipes and PlayerRecord::Collecting to
 * Save. New spheres come from the pool through CreateSphere, which stamps them with the next id.
 * Save and SetFreeZeAll share one mark for a sphere in flight: gravity scale 0 without the
 * restored flag. The board nodes are static refs set elsewhere, and the methods that need one
 * return quietly while it is null. The weighted draws, the update check and the support mail stand
 * apart from the board.
 */
#include "board/Config.h"

#include "analytics/AndroidSend.h"
#include "analytics/SdkAll.h"
#include "board/ObjectPool.h"
#include "core/Singleton.h"
#include "data/Constant.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/IOperate.h"
#include "data/PlayerRecord.h"
#include "data/SphereInfo.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Preferences.h"
#include "engine/TemplateReader.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Canvas.h"
#include "ui/PageOpener.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

void Config::ResetRunState()
{
    // Assigns into the existing object instead of replacing it, so the static references in the
    // header (SphereParent, id, QQMove and the others) stay bound to the live state.
    Board() = {};
    // These seven share one signal type and fit in a single list; the three below carry an
    // argument and so have types of their own.
    for (auto *signal : {&LevelUp, &JudgeLevelUp, &SetInfo, &RetryEvent, &CreatRed, &showRedBag, &updateMoney})
    {
        signal->DisconnectAll();
    }
    RefreshMoney.DisconnectAll();
    isWipes.DisconnectAll();
    QQMergaSkyCart.DisconnectAll();
    // A fixed seed set earlier through SetRandomSeed would otherwise carry on into the next run.
    SetRandomSeed(std::random_device{}());
}

namespace
{

// With Y and rotation frozen, only sideways movement is left. SetFreeZeAll later overwrites the
// whole set on children of SphereParent, so the Y lock does not come back from there.
constexpr engine::RigidbodyConstraints2D kSlotConstraints =
    engine::RigidbodyConstraints2D::FreezePositionY | engine::RigidbodyConstraints2D::FreezeRotation;

/// A whole decimal number, or nothing for any other text.
std::optional<long long> ParseDecimal(std::string_view text)
{
    long long value = 0;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit and still reports success, so the
    // end pointer must be checked too: "12" gives 12, while "12a" and "1.2" give nothing. A
    // leading space or plus sign and a value too large for long long are refused as well.
    if (text.empty() || ec != std::errc{} || ptr != end)
    {
        return std::nullopt;
    }
    return value;
}

/// The number in its default text form: whole numbers without a fraction.
std::string NumberText(double value)
{
    // Below 1e15 a double holds whole numbers exactly and the cast to long long cannot overflow.
    // So 256.0 becomes "256", while 2.5 fails the floor test and goes to to_chars, which writes
    // the shortest text that reads back as the same value.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
    {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, ptr) : std::to_string(value);
}

// Readies a sphere that waits in the launch slot: with its collider off it cannot touch the
// spheres on the board. Both parts are optional, so a missing collider or trail is skipped.
void Prepare(ClassSphere &sphere)
{
    if (auto *circle = sphere.Circle())
    {
        circle->SetEnabled(false);
    }
    if (auto *trail = sphere.Trail())
    {
        trail->SetEmitting(true);
    }
}

} // namespace

// The generator is created on first use and shared by all draws, so one SetRandomSeed call fixes
// the order of both getResult and RandomRange.
std::mt19937 &Config::Random()
{
    static std::mt19937 random(std::random_device{}());
    return random;
}

std::int32_t Config::RandomRange(std::int32_t lo, std::int32_t hi)
{
    // The distribution requires lo <= hi; the caller must see to that, as nothing here swaps or
    // checks the bounds.
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(Random());
}

void Config::SetRandomSeed(std::uint32_t seed)
{
    Random().seed(seed);
}

void Config::Awake()
{
    SingletonGetMono<Config>::Awake();
    // Only the registered instance connects. A second one would freeze the board and save it twice
    // for the same signal.
    if (Instance() != this)
    {
        return;
    }
    // Every dialog holds the board still while it is up.
    PanelMgr &panels = PanelMgr::GetInstance();
    m_panelShowing = panels.PanelShowing.Connect(
        [this](PanelName)
        {
            SetFreeZeAll(true);
            isWipes.Raise(false);
        });
    m_panelHidden = panels.PanelHidden.Connect(
        [this](PanelName)
        {
            SetFreeZeAll(false);
            isWipes.Raise(true);
        });
    // A frame that changed the board saves it, whole, at its end.
    m_collect = PlayerRecord::Collecting.Connect([this] { Save(); });
}

void Config::BoardChanged()
{
    // Without a player record there is nothing to save into and the call does nothing. With one,
    // the save comes back later through Collecting and the connection to Save made in Awake.
    if (PlayerRecord *record = PlayerRecord::Find())
    {
        record->BoardChanged();
    }
}

// This and the Raise functions after it hold no logic: each passes its argument, if it has one,
// straight to the matching signal.
void Config::RaiseLevelUp()
{
    LevelUp.Raise();
}
void Config::RaiseJudgeLevelUp()
{
    JudgeLevelUp.Raise();
}
void Config::RaiseSetInfo()
{
    SetInfo.Raise();
}
void Config::RaiseRefreshMoney(double amount)
{
    RefreshMoney.Raise(amount);
}
void Config::RaiseRetryEvent()
{
    RetryEvent.Raise();
}
void Config::RaiseCreatRed()
{
    CreatRed.Raise();
}
void Config::RaiseShowRedBag()
{
    showRedBag.Raise();
}
void Config::RaiseUpdateMoney()
{
    updateMoney.Raise();
}
void Config::RaiseQQMergaSkyCart(std::int32_t count)
{
    QQMergaSkyCart.Raise(count);
}

bool Config::isExistsFile()
{
    return Singleton<IOperate>::Instance().isExistsFile("Config.txt");
}

bool Config::m_First()
{
    // Exactly 1, not "at least 1": the counter is 0 before SetFirst has ever run, 1 after its
    // first call and 2 or more later. The answer is therefore true only between the first and
    // second SetFirst.
    return engine::Preferences::Get().GetInt("First", 0) == 1;
}

void Config::SetFirst()
{
    auto &prefs = engine::Preferences::Get();
    prefs.SetInt("First", prefs.GetInt("First", 0) + 1);
}

std::int32_t Config::getPowBy(int n)
{
    // Held within what an int32 holds: a level score from a damaged file must not shift past it.
    return std::int32_t{1} << std::clamp(n, 0, kMaxPow);
}

std::int32_t Config::getLevelScore()
{
    // Level score 0 gives 2^8 = 256 and 1 gives 512. From 22 on, the result stays at 2^30, and the
    // saturating add keeps a huge score from wrapping round before getPowBy clamps it.
    return getPowBy(engine::SaturatingAdd(DataManager::getLevelScore(), 8));
}

int Config::StartExponent()
{
    // Level scores 0 to 3 all give 1, so the ladder starts at 2; score 5 gives 3, so it starts at
    // 8.
    return std::clamp(engine::SaturatingAdd(DataManager::getLevelScore(), -2), 1, kMaxPow);
}

std::array<std::int32_t, 4> Config::m_GetStartIndex()
{
    const int e0 = StartExponent();
    // Each step doubles, for example 2, 4, 8, 16. Near the top getPowBy caps the steps, so the
    // last entries can be equal.
    return {getPowBy(e0), getPowBy(e0 + 1), getPowBy(e0 + 2), getPowBy(e0 + 3)};
}

std::int32_t Config::getResult(std::span<const std::int32_t> rate, std::int32_t total)
{
    // The distribution below needs an upper bound of at least 1.
    if (total < 1)
    {
        return 0;
    }
    std::uniform_int_distribution<std::int32_t> draw(1, total);
    const std::int32_t r = draw(Random());
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < rate.size(); ++i)
    {
        sum += rate[i];
        // With weights 40, 30, 20, 10 and total 100, r from 1 to 39 picks index 0, 40 to 69 index
        // 1, 70 to 89 index 2 and 90 to 99 index 3. r = 100 exceeds no sum and falls through to 0,
        // which brings index 0 to its full 40 in 100. Changing the comparison to >= would shift
        // the last draw to index 3's side and alter the fallback.
        if (sum > r)
        {
            return static_cast<std::int32_t>(i);
        }
    }
    return 0;
}

ClassSphere *Config::CreateSphere(engine::Node &parent, double value, engine::Vec2 pos, ClassSphere::Type type)
{
    ObjectPool *pool = ObjectPool::Instance();
    ClassSphere *sphere = pool != nullptr ? pool->Spawn<ClassSphere>("m_Sphere", &parent) : nullptr;
    if (sphere == nullptr)
    {
        return nullptr;
    }
    if (auto *body = sphere->Rigidbody())
    {
        body->SetConstraints(kSlotConstraints);
    }
    // A sphere's canvas sorts on its own: lift it by the order of the layer it is spawned into, or
    // it would draw beneath the background of a scene in a higher layer.
    if (auto *canvas = sphere->GetNode().GetComponent<engine::Canvas>();
        canvas != nullptr && canvas->GetOverrideSorting())
    {
        if (const auto *outer = parent.GetComponentInParent<engine::Canvas>())
        {
            canvas->SetSortingOrder(canvas->GetSortingOrder() + outer->GetEffectiveSortingOrder());
        }
    }
    sphere->SetSphereType(type);
    if (type == ClassSphere::Type::nomal)
    {
        // A special sphere's value is not stored; it appears only in the node name, such as
        // "Sphere_0".
        sphere->SetSphereNum(static_cast<float>(value));
    }
    // Raised before use, so ids grow in order of creation. Spheres reused in the slot or the
    // display skip this method and keep their id.
    id += 1;
    sphere->id = id;
    engine::Node &node = sphere->GetNode();
    node.SetAnchoredPosition3D({pos.x, pos.y, 0.0f});
    node.SetLocalScale({1.0f, 1.0f, 1.0f});
    node.SetName("Sphere_" + NumberText(value));
    return sphere;
}

void Config::CreateDefute()
{
    engine::Node *slot = SphereCreateParent.Get();
    if (slot == nullptr)
    {
        return;
    }
    const auto ladder = m_GetStartIndex();
    // The fixed choice m_Result comes from the template and may be any integer, so it is held to
    // the four ladder entries before it is used as an index.
    const std::int32_t idx = isRangeResult ? getResult(m_StartRange, 100) : std::clamp(m_Result, 0, 3);
    const std::int32_t value = ladder[static_cast<std::size_t>(idx)];

    ClassSphere *sphere = nullptr;
    // A sphere already waiting keeps its number and type and is only put back in place; the new
    // value is used just for an empty slot.
    if (slot->ChildCount() > 0)
    {
        sphere = slot->GetChild(0)->GetComponent<ClassSphere>();
        if (sphere != nullptr)
        {
            sphere->GetNode().SetAnchoredPosition({0.0f, -100.0f});
            sphere->GetNode().SetLocalScale({1.0f, 1.0f, 1.0f});
        }
    }
    else
    {
        sphere = CreateSphere(*slot, value, {0.0f, -100.0f}, ClassSphere::Type::nomal);
    }
    if (sphere == nullptr)
    {
        return;
    }
    const float num = sphere->SphereNum();
    // A number below 1, such as the 0 of a special sphere, has no usable logarithm and counts as
    // doubling 0.
    const int l = num >= 1.0f ? static_cast<int>(std::log2(num)) : 0;
    // Spheres above 2^7 = 128 hang lower, 10 units for each further doubling: 256 sits at -110 and
    // 1024 at -130.
    const float y = l > 7 ? -100.0f - 10.0f * static_cast<float>(l - 7) : -100.0f;
    sphere->GetNode().SetAnchoredPosition({0.0f, y});
    Prepare(*sphere);
}

void Config::CreateTypeSphere(ClassSphere::Type type)
{
    engine::Node *slot = SphereCreateParent.Get();
    if (slot == nullptr)
    {
        return;
    }
    ClassSphere *sphere = slot->ChildCount() > 0 ? slot->GetChild(0)->GetComponent<ClassSphere>() : nullptr;
    if (sphere != nullptr)
    {
        // The waiting sphere is converted in place, so it keeps its id and node name, and no
        // second sphere enters the slot.
        sphere->SetSphereType(type);
        sphere->GetNode().SetAnchoredPosition({0.0f, -100.0f});
        sphere->GetNode().SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    else
    {
        sphere = CreateSphere(*slot, 0.0, {0.0f, -100.0f}, type);
    }
    if (sphere != nullptr)
    {
        Prepare(*sphere);
    }
}

void Config::CreateLevel()
{
    engine::Node *display = SphereResultParent.Get();
    if (display == nullptr)
    {
        return;
    }
    const std::int32_t number = getLevelScore();
    ClassSphere *sphere = display->ChildCount() > 0 ? display->GetChild(0)->GetComponent<ClassSphere>() : nullptr;
    if (sphere != nullptr)
    {
        sphere->SetSphereNum(static_cast<float>(number));
    }
    else
    {
        sphere = CreateSphere(*display, number, {0.0f, -100.0f}, ClassSphere::Type::nomal);
        if (sphere == nullptr)
        {
            return;
        }
        // The display sphere never moves or touches anything.
        if (auto *circle = sphere->Circle())
        {
            // Disabling first takes the collider out of play without depending on when the
            // destruction is carried out. This happens only on creation; a reused display sphere
            // has already lost its collider and body.
            circle->SetEnabled(false);
            engine::Destroy(*circle);
        }
        if (auto *body = sphere->Rigidbody())
        {
            engine::Destroy(*body);
        }
    }
    // Runs after both branches, so the display keeps one size whatever number it shows.
    sphere->GetNode().SetSizeDelta({150.0f, 150.0f});
}

void Config::Save()
{
    if (!isCanSave)
    {
        return;
    }
    // A board that is going away (its scene closing) keeps the saved board as it is.
    engine::Node *board = SphereParent.Get();
    if (board == nullptr || board->IsDestroyRequested())
    {
        return;
    }
    // The whole board goes into the record at once: one write of the player file, never a part.
    std::vector<SphereInfo> spheres;
    // The loop relies on child order: landed spheres come before launched ones, so new spheres
    // must be appended under SphereParent, not inserted.
    for (std::size_t i = 0; i < board->ChildCount(); ++i)
    {
        engine::Node *child = board->GetChild(i);
        auto *body = child->GetComponent<engine::Rigidbody2D>();
        auto *sphere = child->GetComponent<ClassSphere>();
        if (body != nullptr && body->GetGravityScale() == 0.0f && (sphere == nullptr || !sphere->restored))
        {
            break; // in flight: this and every later child were launched after the landed ones
        }
        // A merged partner may still answer until the frame ends. The record keeps numbers only: a
        // special sphere would come back as a normal sphere of its hidden number 0.
        if (!child->ActiveSelf() || child->IsDestroyRequested() || sphere == nullptr ||
            sphere->SphereType() != ClassSphere::Type::nomal)
        {
            continue;
        }
        SphereInfo info;
        info.id = sphere->id;
        const engine::Vec2 pos = child->GetAnchoredPosition();
        info.pos = {static_cast<double>(pos.x), static_cast<double>(pos.y)};
        info.num = static_cast<double>(sphere->SphereNum());
        if (!info.InField())
        {
            // Once seen 4.8 million units above the field, still falling: it can touch nothing again.
            engine::Log::Warning("sphere " + std::to_string(info.id) + " (" + NumberText(info.num) +
                                 ") left the field at (" + NumberText(info.pos[0]) + ", " + NumberText(info.pos[1]) +
                                 "); taken off the board");
            if (ObjectPool *pool = ObjectPool::Instance())
            {
                pool->Unspawn(*child);
            }
            else
            {
                engine::Destroy(*child);
            }
            continue;
        }
        // The next read would refuse a number out of range.
        if (info.InRange())
        {
            spheres.push_back(info);
        }
    }
    // Despite its name, this call hands the collected list over. An empty board passes an empty
    // list.
    DataManager::getSphereInfo(spheres);
}

void Config::SetFreeZeAll(bool isTrue)
{
    engine::Node *board = SphereParent.Get();
    if (board == nullptr)
    {
        return;
    }
    using C = engine::RigidbodyConstraints2D;
    for (std::size_t i = 0; i < board->ChildCount(); ++i)
    {
        engine::Node *child = board->GetChild(i);
        auto *body = child->ActiveSelf() ? child->GetComponent<engine::Rigidbody2D>() : nullptr;
        if (body == nullptr)
        {
            continue;
        }
        // The full constraint set is replaced each time, so unfreezing leaves X and Y free for
        // every active body under SphereParent, whatever it had before. A sphere still waiting in
        // the launch slot is not reached unless it is a child of that node.
        body->SetConstraints(isTrue ? (C::FreezePositionX | C::FreezePositionY | C::FreezeRotation)
                                    : C::FreezeRotation);
        // Only a sphere in flight resumes its launch; a restored sphere that has not touched
        // anything yet waits with gravity off too, and stays where it is.
        auto *sphere = child->GetComponent<ClassSphere>();
        // Gravity scale 0 is compared exactly because it serves as a mark, not as a measured
        // value.
        if (body->GetGravityScale() == 0.0f && (sphere == nullptr || !sphere->restored))
        {
            body->SetVelocity(QQMove);
        }
    }
}

int Config::isUpdate()
{
    // Without stored update information there is no update: the built-in record's versions would
    // read as a required update whenever the host gives no version code.
    const std::optional<UpdateConfig> info = HttpDataManager::StoredUpdateInfo();
    if (!info)
    {
        return kUpdateNone;
    }
    return isUpdate(UpdateVersions{info->force_version, info->latest_version}, AndroidSend::getNative("Code"));
}

std::string Config::SupportMailAddress(std::string_view mailbox, std::string_view subject)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "mailto:" + std::string(mailbox) + "?subject=";
    for (const char c : subject)
    {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~')
        {
            address += c;
        }
        else
        {
            address += '%';
            // The high and low four bits each give one hex digit: a space, byte 0x20, becomes
            // "%20". Multi-byte characters are escaped byte by byte.
            address += kHex[byte >> 4];
            address += kHex[byte & 0x0F];
        }
    }
    return address;
}

void Config::OpenGmail()
{
    const std::string mailbox = Constant::SupportMail();
    if (mailbox.empty())
    {
        engine::Log::Warning("support.mail is not set; no support mail");
        PageOpener::CannotOpen();
        return;
    }
    const std::string subject = std::string(Constant::kProductName) + "-" + SdkAll::VersionName() + "-" +
                                engine::Device::GetDeviceUniqueIdentifier() + "-" +
                                std::to_string(HttpDataManager::getUser().user_id);
    // The subject joins free text such as the product name, so it must pass through the escaping;
    // a raw "&" or space would break the address.
    PageOpener::Open(SupportMailAddress(mailbox, subject));
}

int Config::isUpdate(const std::optional<UpdateVersions> &info, std::string_view installedCode)
{
    if (!info)
    {
        return kUpdateNone;
    }
    // An empty code counts as a required update and is tested before parsing, which would
    // otherwise turn it into a failed check.
    if (installedCode.empty())
    {
        return kUpdateRequired;
    }
    const auto installed = ParseDecimal(installedCode);
    const auto force = ParseDecimal(info->force_version);
    if (!installed || !force)
    {
        return kUpdateCheckFailed;
    }
    // Tested before latest_version is even parsed, so an unreadable latest text cannot hide a
    // required update. The bound is inclusive: with force 10, installed 10 must update, while
    // installed 11 with latest 12 gets the optional one.
    if (*force >= *installed)
    {
        return kUpdateRequired;
    }
    const auto latest = ParseDecimal(info->latest_version);
    if (!latest)
    {
        return kUpdateCheckFailed;
    }
    return *installed < *latest ? kUpdateOptional : kUpdateNone;
}

void Config::Deserialize(engine::TemplateReader &reader)
{
    reader.Read("isMerga", isMerga);
    reader.Read("isRangeResult", isRangeResult);
    reader.Read("m_Result", m_Result);
    // The weights are taken only from an array of exactly four entries; otherwise the defaults
    // stay. CreateDefute draws against a fixed total of 100, so the weights should add up to 100:
    // any shortfall goes to index 0.
    if (reader.Has("m_StartRange") && reader.Json()["m_StartRange"].is_array() &&
        reader.Json()["m_StartRange"].size() == m_StartRange.size())
    {
        for (std::size_t i = 0; i < m_StartRange.size(); ++i)
        {
            const auto &w = reader.Json()["m_StartRange"][i];
            // An entry that is not an integer leaves that one weight at its earlier value while
            // the others are still read.
            if (w.is_number_integer())
            {
                m_StartRange[i] = w.get<std::int32_t>();
            }
        }
    }
}
