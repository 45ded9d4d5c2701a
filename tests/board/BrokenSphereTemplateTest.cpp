// A sphere template that cannot be read: the saved board does not come back, and it is not saved over.
#include "MainScene.h"
#include "data/DataManager.h"
#include "data/SphereInfo.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <fstream>

namespace
{

class BrokenSphereTemplateTest : public board_test::MainSceneFixture
{
  protected:
    void SetUp() override
    {
        // A root searched first whose sphere template is cut short.
        m_brokenRoot = testing_support::MakeTempDir("morvessa-broken-sphere-");
        std::filesystem::create_directories(m_brokenRoot / "Prefabs");
        std::ofstream(m_brokenRoot / "Prefabs/m_Sphere.json") << R"({"name": "m_Sphere", "children": [)";
        m_options.assetRoot = m_brokenRoot;
        m_options.extraAssetRoots = {MORVESSA_ASSET_DIR, MORVESSA_TEST_ASSET_DIR};
        MainSceneFixture::SetUp();
    }
    void TearDown() override
    {
        MainSceneFixture::TearDown();
        std::filesystem::remove_all(m_brokenRoot);
    }
    std::filesystem::path m_brokenRoot;
};

TEST_F(BrokenSphereTemplateTest, TheSavedBoardIsKeptUntilThePlayerRestarts)
{
    std::vector<SphereInfo> saved(14);
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        saved[i].id = static_cast<int>(i) + 1;
        saved[i].pos = {-400.0 + 60.0 * static_cast<double>(i), -500.0};
        saved[i].num = 2.0;
    }
    DataManager::getSphereInfo(saved);
    testing_support::LogCapture log;
    Show();
    Step(5);
    EXPECT_TRUE(OnBoard().empty());
    Config::Instance()->Save(); // what a pause or the quit would do
    EXPECT_EQ(DataManager::getSphereInfo().size(), 14u);
    const auto errors = log.Texts(engine::LogLevel::Error);
    EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                           [](const std::string &line)
                           { return line.find("could not be restored (0 of 14 spheres)") != std::string::npos; }),
              errors.end());

    // A restart gives the old board up: the new game's board is saved again.
    main->RetryEvent();
    Config::Instance()->Save();
    EXPECT_TRUE(DataManager::getSphereInfo().empty());
    EXPECT_TRUE(Config::isCanSave);
}

} // namespace
