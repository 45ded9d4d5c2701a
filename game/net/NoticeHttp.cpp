#include "net/NoticeHttp.h"

#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <nlohmann/json.hpp>

void NoticeHttp::Awake()
{
    SingletonGetMono<NoticeHttp>::Awake();
    // The names are the host's side of the contract; renaming a method must leave these texts as
    // they are.
    ExposeOperation("setNoticeHttp", [this] { setNoticeHttp(); });
    ExposeOperation("CloseSkyCart", [this] { CloseSkyCart(); });
    ExposeOperation("BackCloseSkyCart", [this] { BackCloseSkyCart(); });
}

void NoticeHttp::setNoticeHttp()
{
    engine::Log::Error("注册成功>>");
    StatisticUtil::UserSetOnce("notification", "close");
    ShowNotice = [] { PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Notice); };
}

void NoticeHttp::CloseSkyCart()
{
    AndroidSend::GetInteractiveTask();
}

void NoticeHttp::BackCloseSkyCart()
{
    // The flag is stored before the button is looked up, so it is kept even when the current scene
    // has no such button.
    engine::Preferences::Get().SetInt("FlyCart", 1);
    if (engine::Node *button = engine::Engine::Get().GetScene().Find("Btn_FlyCart"))
    {
        button->SetActive(false);
    }
}
