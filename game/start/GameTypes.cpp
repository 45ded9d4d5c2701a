/*
 * Fills three lookup tables, for components, scenes and panels, so that other code can create an
 * object from a name string without including its class. Each entry pairs a name with a factory.
 * The whole fill sits in the initialiser of a function-local static, so it happens once per
 * process however many Game objects come and go.
 */
#include "start/GameTypes.h"

#include "ads/AdManager.h"
#include "ads/ThreadManager.h"
#include "analytics/SdkAll.h"
#include "board/BoardGravity.h"
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/Main.h"
#include "board/ObjectPool.h"
#include "board/Scene_Load.h"
#include "board/Scene_Main.h"
#include "board/SkyCartTime.h"
#include "core/debugBats.h"
#include "data/RewardManager.h"
#include "engine/ComponentRegistry.h"
#include "net/BeijingTime.h"
#include "net/Download.h"
#include "net/HttpClient.h"
#include "net/NoticeHttp.h"
#include "net/OtherHttpClient.h"
#include "panels/Panel_GameSite.h"
#include "panels/Panel_Gold.h"
#include "panels/Panel_LevelUp.h"
#include "panels/Panel_Lottery.h"
#include "panels/Panel_Notice.h"
#include "panels/Panel_PassCheckpoint.h"
#include "panels/Panel_Phone.h"
#include "panels/Panel_Restart.h"
#include "panels/Panel_SkyCart.h"
#include "panels/Panel_Version.h"
#include "panels/Panel_Withdraw.h"
#include "panels/Panel_red_bag.h"
#include "ui/ButtonEx.h"
#include "ui/LogicTips.h"
#include "ui/PanelBase.h"
#include "ui/PolygonCollider.h"
#include "ui/PolygonImage.h"
#include "ui/SceneBase.h"
#include "ui/TestShow.h"
#include "ui/TipsView.h"
#include "ui/TweenAlpha.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"
#include "ui/TweenScale.h"
#include "ui/TweenTransform.h"

namespace
{

// Registers T under `name` with a factory that captures nothing, so it stays valid after this call
// returns. Make<T> runs when the factory is called, not at registration. T must be a complete type
// here, which is why the class headers are included above.
template <class T> void Component(const char *name)
{
    engine::ComponentRegistry::Register(name, [] { return engine::Component::Make<T>(); });
}

} // namespace

void GameTypes::Register()
{
    // The first call runs the lambda; later calls find the static initialised and skip it. The
    // language makes concurrent first callers wait until the tables are filled, and an exception
    // would leave the static uninitialised, so the next call would start again from the top.
    static const bool registered = []
    {
        // The game's component types under the names its templates use, then its scenes and dialogs by
        // class name.
        Component<AdManager>("AdManager");
        // The string and the template argument are written separately and the compiler does not
        // check that they agree, so renaming a class does not change the name it is looked up by.
        Component<BeijingTime>("BeijingTime");
        Component<BoardGravity>("BoardGravity");
        Component<ButtonEx>("ButtonEx");
        Component<ClassSphere>("ClassSphere");
        Component<Config>("Config");
        Component<Download>("Download");
        Component<HttpClient>("HttpClient");
        Component<LogicTips>("LogicTips");
        Component<Main>("Main");
        Component<NoticeHttp>("NoticeHttp");
        Component<ObjectPool>("ObjectPool");
        Component<OtherHttpClient>("OtherHttpClient");
        Component<PolygonCollider>("PolygonCollider");
        Component<PolygonImage>("PolygonImage");
        Component<RewardManager>("RewardManager");
        Component<SdkAll>("SdkAll");
        Component<SkyCartTime>("SkyCartTime");
        Component<TestShow>("TestShow");
        Component<ThreadManager>("ThreadManager");
        Component<TipsView>("TipsView");
        Component<TweenAlpha>("TweenAlpha");
        Component<TweenPosition>("TweenPosition");
        Component<TweenRotation>("TweenRotation");
        Component<TweenScale>("TweenScale");
        Component<TweenTransform>("TweenTransform");
        Component<debugBats>("debugBats");

        // Scenes and panels go through their own registries, whose FactoryOf supplies the factory
        // that Component writes out by hand.
        SceneRegistry::Register("Scene_Load", SceneRegistry::FactoryOf<Scene_Load>());
        SceneRegistry::Register("Scene_Main", SceneRegistry::FactoryOf<Scene_Main>());

        PanelRegistry::Register("Panel_GameSite", PanelRegistry::FactoryOf<Panel_GameSite>());
        PanelRegistry::Register("Panel_Gold", PanelRegistry::FactoryOf<Panel_Gold>());
        PanelRegistry::Register("Panel_LevelUp", PanelRegistry::FactoryOf<Panel_LevelUp>());
        PanelRegistry::Register("Panel_Lottery", PanelRegistry::FactoryOf<Panel_Lottery>());
        PanelRegistry::Register("Panel_Notice", PanelRegistry::FactoryOf<Panel_Notice>());
        PanelRegistry::Register("Panel_PassCheckpoint", PanelRegistry::FactoryOf<Panel_PassCheckpoint>());
        PanelRegistry::Register("Panel_Phone", PanelRegistry::FactoryOf<Panel_Phone>());
        PanelRegistry::Register("Panel_Restart", PanelRegistry::FactoryOf<Panel_Restart>());
        PanelRegistry::Register("Panel_SkyCart", PanelRegistry::FactoryOf<Panel_SkyCart>());
        PanelRegistry::Register("Panel_Version", PanelRegistry::FactoryOf<Panel_Version>());
        PanelRegistry::Register("Panel_Withdraw", PanelRegistry::FactoryOf<Panel_Withdraw>());
        PanelRegistry::Register("Panel_red_bag", PanelRegistry::FactoryOf<Panel_red_bag>());
        // The value carries no result; it only gives the static something to be initialised with.
        return true;
    }();
    (void)registered;
}
