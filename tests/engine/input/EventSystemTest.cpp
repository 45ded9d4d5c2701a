/*
 * Builds small UI scenes, drives pointers over them and compares what the handlers received with
 * the expected event order. Probe components append to one log owned by the fixture, so the order
 * of events across different nodes can be checked as a single list. After a scene is built, Step
 * runs before the pointer acts, except where a test queries raycasts or rectangles directly. Calls
 * on the pointer driver are checked straight away, while injected and SDL events wait for a Step.
 * Points are given relative to the canvas centre with y up, and ScreenPoint turns them into screen
 * pixels with y down.
 */
#include "engine/input/EventSystem.h"

#include "engine/Node.h"
#include "engine/SdlEvents.h"
#include "engine/input/RectUtility.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "support/EngineTest.h"
#include "support/PointerDriver.h"
#include "support/UiBuilder.h"

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using engine::Node;
using engine::PointerEventData;
using engine::Vec2;
using testing_support::MakeCanvas;
using testing_support::MakeImage;
using testing_support::ScreenPoint;

using EventLog = std::vector<std::string>;

/// Records every pointer event that reaches its node as "kind:node".
class Probe : public engine::Component,
              public engine::IPointerEnterHandler,
              public engine::IPointerExitHandler,
              public engine::IPointerDownHandler,
              public engine::IPointerUpHandler,
              public engine::IPointerClickHandler
{
  public:
    explicit Probe(EventLog &log) : m_log(log)
    {
    }
    void OnPointerEnter(PointerEventData &d) override
    {
        Record("enter", d);
    }
    void OnPointerExit(PointerEventData &d) override
    {
        Record("exit", d);
    }
    void OnPointerDown(PointerEventData &d) override
    {
        Record("down", d);
    }
    void OnPointerUp(PointerEventData &d) override
    {
        Record("up", d);
    }
    void OnPointerClick(PointerEventData &d) override
    {
        Record("click", d);
        // The data arrives by reference, so a copy keeps the click count and button as they were
        // at this click.
        clicks.push_back(d);
    }
    std::vector<PointerEventData> clicks;

  private:
    void Record(const std::string &kind, const PointerEventData &)
    {
        m_log.push_back(kind + ":" + GetNode().GetName());
    }
    // Held by reference and shared by the probes of a test, so the log has to outlive the nodes
    // that carry them.
    EventLog &m_log;
};

// Keeps a copy of the event data from every stage of a drag, so that a test can look at positions
// and deltas after the drag is over.
class DragProbe : public engine::Component,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler
{
  public:
    void OnBeginDrag(PointerEventData &d) override
    {
        begins.push_back(d);
    }
    void OnDrag(PointerEventData &d) override
    {
        drags.push_back(d);
    }
    void OnEndDrag(PointerEventData &d) override
    {
        ends.push_back(d);
    }
    std::vector<PointerEventData> begins, drags, ends;
};

// Logs selection changes as "select:node" and "deselect:node", in the same log format as Probe, so
// the order between the node losing the selection and the one gaining it shows.
class SelectProbe : public engine::Component, public engine::ISelectHandler, public engine::IDeselectHandler
{
  public:
    explicit SelectProbe(EventLog &log) : m_log(log)
    {
    }
    void OnSelect(PointerEventData &) override
    {
        m_log.push_back("select:" + GetNode().GetName());
    }
    void OnDeselect(PointerEventData &) override
    {
        m_log.push_back("deselect:" + GetNode().GetName());
    }

  private:
    EventLog &m_log;
};

// Filters a log down to one kind of event, keeping the order. Tests use it when hover events would
// otherwise clutter the comparison.
EventLog Only(const EventLog &log, const std::string &kind)
{
    EventLog out;
    for (const std::string &entry : log)
    {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The colon is part of the prefix, which keeps a kind from matching a longer one
        // that begins with the same letters.
        if (entry.rfind(kind + ":", 0) == 0)
        {
            out.push_back(entry);
        }
    }
    return out;
}

class EventSystemTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        // The base goes first because the driver is built on the engine that Eng() returns;
        // TearDown releases them in the opposite order.
        EngineTest::SetUp();
        pointer = std::make_unique<testing_support::PointerDriver>(Eng());
    }
    void TearDown() override
    {
        pointer.reset();
        EngineTest::TearDown();
    }

  public:
    engine::EventSystem &Events()
    {
        return Eng().GetService<engine::EventSystem>();
    }
    // Makes an image to catch the pointer and puts a Probe on the same node, so a hit on the image
    // is logged under the node's name.
    Node &Probed(Node &parent, const std::string &name, Vec2 centre, Vec2 size = {100.0f, 100.0f})
    {
        Node &node = MakeImage(parent, name, centre, size);
        node.AddComponent<Probe>(log);
        return node;
    }

    EventLog log;
    std::unique_ptr<testing_support::PointerDriver> pointer;
};

// Two probed nodes overlap at the clicked point in every case, and exactly one may receive the
// press and the click. The cases differ in what decides which one is on top: sibling order, canvas
// sorting order or depth in the tree.
TEST_F(EventSystemTest, ClickReachesOnlyTheTopmostTarget)
{
    struct Case
    {
        const char *name;
        std::function<void(EventSystemTest &)> build;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"later sibling draws on top",
         [](EventSystemTest &t)
         {
             // Below spans x from -50 to 50 and Above from -20 to 80, so the click at x = 15 lies
             // inside both.
             Node &canvas = MakeCanvas("Canvas");
             t.Probed(canvas, "Below", {0, 0});
             t.Probed(canvas, "Above", {30, 0});
         },
         "Above"},
        {"higher sorting order wins over tree order",
         [](EventSystemTest &t)
         {
             // High is created first, so tree order alone would favour OnLow; its sorting order of
             // 5 against 0 has to outweigh that.
             Node &high = MakeCanvas("High", 5);
             t.Probed(high, "OnHigh", {0, 0});
             Node &low = MakeCanvas("Low", 0);
             t.Probed(low, "OnLow", {30, 0});
         },
         "OnHigh"},
        {"nested canvas overriding sorting",
         [](EventSystemTest &t)
         {
             Node &root = MakeCanvas("Canvas");
             // The nested canvas comes before InScene in the tree, so InPanel can only win through
             // its sorting order of 200.
             Node &layer = MakeCanvas("Panel", 200, &root);
             t.Probed(layer, "InPanel", {0, 0});
             t.Probed(root, "InScene", {30, 0});
         },
         "InPanel"},
        {"child of a later sibling",
         [](EventSystemTest &t)
         {
             Node &canvas = MakeCanvas("Canvas");
             Node &first = t.Probed(canvas, "First", {0, 0}, {300, 300});
             t.Probed(first, "FirstChild", {0, 0});
             // Second has no probe of its own. Its child still beats FirstChild, although both sit
             // at the same depth, because the whole Second branch comes after the First branch.
             Node &second = Node::CreateUi("Second", &canvas);
             t.Probed(second, "SecondChild", {30, 0});
         },
         "SecondChild"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        c.build(*this);
        Step();
        pointer->Click(ScreenPoint({15, 0}));
        // Comparing with a one-entry log fails both when the wrong node is hit and when the node
        // underneath receives the event as well.
        EXPECT_EQ(Only(log, "click"), EventLog{std::string("click:") + c.expected});
        EXPECT_EQ(Only(log, "down"), EventLog{std::string("down:") + c.expected});
        // Clears the nodes away so that the canvases of one case cannot catch the next case's
        // click.
        Eng().UnloadScene();
    }
}

// Asks Raycast directly, with no press involved, whether a point hits the target after one change
// to its placement or state. The unrotated cases bracket its edge: 49 units from the centre is
// inside and 51 is outside.
TEST_F(EventSystemTest, TargetsRespectPlacementScaleRotationAndState)
{
    struct Case
    {
        const char *name;
        std::function<void(Node &)> place;
        Vec2 point;
        bool hit;
    };
    const std::vector<Case> cases = {
        {"inside", [](Node &) {}, {49, -49}, true},
        {"outside", [](Node &) {}, {51, 0}, false},
        {"rotated: square corner is outside",
         [](Node &n) {
             // After a turn of 45 degrees the sides lie 50 units from the centre along the
             // diagonals. The point (45, 45) is about 63.6 units out, so it misses, though it
             // would hit the unturned square.
             n.SetLocalEulerAngles({0, 0, 45});
         },
         {45, 45},
         false},
        {"rotated: diamond tip is inside",
         [](Node &n) {
             // The turned corner reaches about 70.7 units up the y axis, so a point at 65 hits
             // even though the unturned square ends at 50.
             n.SetLocalEulerAngles({0, 0, 45});
         },
         {0, 65},
         true},
        {"scaled up",
         [](Node &n) {
             n.SetLocalScale({2, 2, 1});
         },
         {90, 0},
         true},
        {"scaled to nothing",
         [](Node &n) {
             n.SetLocalScale({0, 1, 1});
         },
         {0, 0},
         false},
        {"moved by a rotated parent",
         [](Node &n)
         {
             // A quarter turn of the holder carries the child's offset of (100, 0) round to (0,
             // 100), which is where the point is tested.
             n.GetParent()->SetLocalEulerAngles({0, 0, 90});
             n.SetAnchoredPosition({100, 0});
         },
         {0, 100},
         true},
        {"inactive", [](Node &n) { n.SetActive(false); }, {0, 0}, false},
        {"not a raycast target",
         [](Node &n) { testing_support::ComponentOf<engine::Image>(n).SetRaycastTarget(false); },
         {0, 0},
         false},
        {"image disabled",
         [](Node &n) { testing_support::ComponentOf<engine::Image>(n).SetEnabled(false); },
         {0, 0},
         false},
        {"no canvas above",
         [](Node &n) { testing_support::ComponentOf<engine::Canvas>(n.Root()).SetEnabled(false); },
         {0, 0},
         false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Node &canvas = MakeCanvas("Canvas");
        Node &holder = Node::CreateUi("Holder", &canvas);
        Node &target = MakeImage(holder, "Target", {0, 0});
        c.place(target);
        // A miss and a hit on some other node both count as false here, since only the target's
        // own address matches.
        EXPECT_EQ(Events().Raycast(ScreenPoint(c.point)) == &target, c.hit);
        Eng().UnloadScene();
    }
}

// Drags 200 units right and 200 up in four equal moves over a node with drag handlers, and checks
// the data of each stage. Both ends of the path lie inside the area, which spans y from -600 to
// 200.
TEST_F(EventSystemTest, DragReportsBeginDragEndWithWorldPoints)
{
    Node &canvas = MakeCanvas("Canvas");
    Node &area = MakeImage(canvas, "DragArea", {0, -200}, {1080, 800});
    auto &probe = area.AddComponent<DragProbe>();
    Step();

    const Vec2 from = ScreenPoint({0, -400});
    const Vec2 to = ScreenPoint({200, -200});
    pointer->Drag(from, to, 4);

    ASSERT_EQ(probe.begins.size(), 1u);
    ASSERT_EQ(probe.drags.size(), 4u);
    ASSERT_EQ(probe.ends.size(), 1u);
    // The drag begins on the first move, yet the press position still names the point where the
    // button went down. The world position is that of the first move: a quarter of the way from
    // (0, -400) to (200, -200) is (50, -350).
    EXPECT_EQ(probe.begins[0].pressPosition, from);
    EXPECT_EQ(probe.begins[0].worldPosition, engine::Vec3(50, -350, 0));
    for (int i = 0; i < 4; ++i)
    {
        const float t = static_cast<float>(i + 1) / 4.0f;
        EXPECT_EQ(probe.drags[i].worldPosition, engine::Vec3(200 * t, -400 + 200 * t, 0)) << i;
        // World y rises by 50 with each move while the screen delta is -50, because screen y grows
        // downwards.
        EXPECT_EQ(probe.drags[i].delta, Vec2(50, -50)) << i;
        engine::Vec3 world;
        // Converting the reported screen position by hand must give the same world point, so the
        // event data and RectUtility have to agree.
        ASSERT_TRUE(engine::RectUtility::ScreenPointToWorldPointInRectangle(area, probe.drags[i].position, world));
        EXPECT_EQ(world, probe.drags[i].worldPosition);
    }
    EXPECT_EQ(probe.ends[0].worldPosition, engine::Vec3(200, -200, 0));
    EXPECT_FALSE(Events().IsDragging());
}

// The area could take a drag, but the pointer moves only 6 pixels on each axis, about 8.5 in all.
// That must not begin a drag, and the release must still count as a click.
TEST_F(EventSystemTest, AMoveWithinTheThresholdIsStillAClick)
{
    Node &canvas = MakeCanvas("Canvas");
    Node &area = Probed(canvas, "Area", {0, 0}, {500, 500});
    auto &drag = area.AddComponent<DragProbe>();
    Step();

    pointer->Down(ScreenPoint({0, 0}));
    pointer->Move(ScreenPoint({6, 6}));
    EXPECT_FALSE(Events().IsDragging());
    pointer->Up(ScreenPoint({6, 6}));

    EXPECT_TRUE(drag.begins.empty());
    EXPECT_EQ(Only(log, "click"), EventLog{"click:Area"});
}

// When the drag handler sits on an ancestor of the pressed node, starting the drag ends the press:
// the button gets its up event and no click follows.
TEST_F(EventSystemTest, DraggingAnAncestorTakesThePressFromTheButton)
{
    // The main scene's shape: the scene node handles drags, its drag area is a button.
    Node &canvas = MakeCanvas("Canvas");
    Node &scene = Node::CreateUi("Scene", &canvas);
    scene.SetSizeDelta({1080, 1920});
    auto &drag = scene.AddComponent<DragProbe>();
    Node &buttonNode = Probed(scene, "Btn_DragArea", {0, 0}, {1080, 1000});
    auto &button = buttonNode.AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.Connect([&] { ++clicks; }).Release();
    Step();

    // The button reaches 500 units above its centre, so the release at 300 is still over it. The
    // missing click therefore comes from the drag and not from leaving the button.
    pointer->Drag(ScreenPoint({0, 0}), ScreenPoint({0, 300}), 3);
    EXPECT_EQ(drag.begins.size(), 1u);
    EXPECT_EQ(drag.ends.size(), 1u);
    EXPECT_EQ(clicks, 0);
    // One entry shows that the up event given when the drag takes over is not repeated at the
    // release.
    EXPECT_EQ(Only(log, "up"), EventLog{"up:Btn_DragArea"});
    EXPECT_FALSE(button.IsPressed());

    pointer->Click(ScreenPoint({0, 0})); // a tap is still a click
    EXPECT_EQ(clicks, 1);
}

// The gap is added before every click but the first, and the expected list gives both the number
// of clicks and the count each one should report. Two gaps of 0.05 build up to 3, while a gap of
// 0.5 goes back to 1.
TEST_F(EventSystemTest, ClickCountsFollowRealTimeBetweenPresses)
{
    struct Case
    {
        const char *name;
        double gap;
        engine::PointerButton button;
        std::vector<int> counts;
    };
    const std::vector<Case> cases = {
        {"quick double click", 0.1, engine::PointerButton::Left, {1, 2}},
        {"quick triple click", 0.05, engine::PointerButton::Left, {1, 2, 3}},
        {"slow second click", 0.5, engine::PointerButton::Left, {1, 1}},
        {"quick right clicks", 0.1, engine::PointerButton::Right, {1, 2}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Node &canvas = MakeCanvas("Canvas");
        auto *probe = Probed(canvas, "Target", {0, 0}).GetComponent<Probe>();
        Step();
        for (std::size_t i = 0; i < c.counts.size(); ++i)
        {
            if (i > 0)
            {
                Advance(c.gap);
            }
            pointer->Click(ScreenPoint({0, 0}), c.button);
        }
        ASSERT_EQ(probe->clicks.size(), c.counts.size());
        for (std::size_t i = 0; i < c.counts.size(); ++i)
        {
            EXPECT_EQ(probe->clicks[i].clickCount, c.counts[i]) << i;
            EXPECT_EQ(probe->clicks[i].button, c.button);
        }
        // The probe pointer dies with the scene, so the checks come before this. The next case
        // gets a new Target, whose count has to begin at 1 again.
        Eng().UnloadScene();
        Step();
    }
}

// The clicks go A, B, A with no added gap between them. The second click on A must report 1 and
// not 2, because the click on B came in between.
TEST_F(EventSystemTest, AClickOnAnotherTargetStartsTheCountAgain)
{
    Node &canvas = MakeCanvas("Canvas");
    auto *a = Probed(canvas, "A", {-200, 0}).GetComponent<Probe>();
    Probed(canvas, "B", {200, 0});
    Step();
    pointer->Click(ScreenPoint({-200, 0}));
    pointer->Click(ScreenPoint({200, 0}));
    pointer->Click(ScreenPoint({-200, 0}));
    ASSERT_EQ(a->clicks.size(), 2u);
    EXPECT_EQ(a->clicks[1].clickCount, 1);
}

// Two fingers are down at once on different nodes, and each keeps its own press, drag state and
// release under its pointer id.
TEST_F(EventSystemTest, FingersPressAndDragIndependently)
{
    Node &canvas = MakeCanvas("Canvas");
    Probed(canvas, "Left", {-300, 0}, {300, 300});
    Node &right = Probed(canvas, "Right", {300, 0}, {300, 300});
    auto &drag = right.AddComponent<DragProbe>();
    Step();

    auto &events = Events();
    events.InjectPointerDown(ScreenPoint({-300, 0}), engine::PointerButton::Left, 0);
    events.InjectPointerDown(ScreenPoint({300, 0}), engine::PointerButton::Left, 1);
    Step();
    // Finger 1 moves 100 units, enough to start a drag, but stays inside Right, which reaches 150
    // units from its centre. Finger 0 does not move, so it must not be reported as dragging.
    events.InjectPointerMove(ScreenPoint({300, 100}), 1);
    Step();
    EXPECT_TRUE(events.IsDragging(1));
    EXPECT_FALSE(events.IsDragging(0));
    events.InjectPointerUp(ScreenPoint({-300, 0}), engine::PointerButton::Left, 0);
    events.InjectPointerUp(ScreenPoint({300, 100}), engine::PointerButton::Left, 1);
    Step();

    // Here the drag handler is on the pressed node itself, so the press is not taken away as it is
    // with a handler on an ancestor. The entries follow the order in which the fingers were
    // lifted.
    EXPECT_EQ(Only(log, "click"), (EventLog{"click:Left", "click:Right"})); // a drag of the pressed object still clicks
    ASSERT_EQ(drag.ends.size(), 1u);
    EXPECT_EQ(drag.ends[0].pointerId, 1);
    EXPECT_EQ(drag.ends[0].pressPosition, ScreenPoint({300, 0}));
}

// The same point is clicked twice, before and after the group stops blocking. The group is on
// Overlay, but its setting must cover OverlayChild too, or the second click would still land on
// the child.
TEST_F(EventSystemTest, CanvasGroupThatDoesNotBlockRaycastsLetsTheClickThrough)
{
    Node &canvas = MakeCanvas("Canvas");
    Probed(canvas, "Beneath", {0, 0}, {400, 400});
    Node &overlay = Probed(canvas, "Overlay", {0, 0}, {400, 400});
    Probed(overlay, "OverlayChild", {0, 0});
    auto &group = overlay.AddComponent<engine::CanvasGroup>();
    Step();

    pointer->Click(ScreenPoint({0, 0}));
    EXPECT_EQ(Only(log, "click"), EventLog{"click:OverlayChild"});

    log.clear();
    group.SetBlocksRaycasts(false);
    pointer->Click(ScreenPoint({0, 0}));
    EXPECT_EQ(Only(log, "click"), EventLog{"click:Beneath"});
}

TEST_F(EventSystemTest, RectMaskClipsWhereItsChildrenCatchThePointer)
{
    Node &canvas = MakeCanvas("Canvas");
    Probed(canvas, "Board", {0, 0}, {1080, 1920});
    Node &mask = Node::CreateUi("Mask", &canvas);
    mask.SetSizeDelta({200, 200});
    mask.AddComponent<engine::RectMask2D>();
    Probed(mask, "Item", {150, 0}, {200, 200}); // sticks out of the mask on the right
    Step();

    // Item spans x from 50 to 250, but the mask ends at 100. The point at 200 is inside Item and
    // outside the mask, so Board gets it; the point at 80 is inside both and goes to Item.
    pointer->Click(ScreenPoint({200, 0}));
    pointer->Click(ScreenPoint({80, 0}));
    EXPECT_EQ(Only(log, "click"), (EventLog{"click:Board", "click:Item"}));
}

// Entering a node also enters its ancestors, child first, and leaving works the same way. Panel
// has a probe but no image, so it is hovered through its children.
TEST_F(EventSystemTest, EnterAndExitFollowTheHoveredChain)
{
    Node &canvas = MakeCanvas("Canvas");
    Node &panel = Node::CreateUi("Panel", &canvas);
    panel.AddComponent<Probe>(log);
    Probed(panel, "A", {-200, 0});
    Probed(panel, "B", {200, 0});
    Step();

    pointer->Move(ScreenPoint({-200, 0}));
    EXPECT_EQ(log, (EventLog{"enter:A", "enter:Panel"}));
    log.clear();
    pointer->Move(ScreenPoint({200, 0}));
    // Panel is an ancestor of both A and B, so moving between them must not make it exit and enter
    // again.
    EXPECT_EQ(log, (EventLog{"exit:A", "enter:B"}));
    log.clear();
    pointer->Move(ScreenPoint({0, 600}));
    EXPECT_EQ(log, (EventLog{"exit:B", "exit:Panel"}));

    // A finger is only over something while it touches.
    log.clear();
    // The first pointer was left over empty space, so its hover adds nothing to the log. The
    // finger enters before it presses, and leaves both nodes after the click.
    testing_support::PointerDriver finger(Eng(), 0);
    finger.Click(ScreenPoint({-200, 0}));
    EXPECT_EQ(log, (EventLog{"enter:A", "enter:Panel", "down:A", "up:A", "click:A", "exit:A", "exit:Panel"}));
}

// Selection follows presses: the old node is deselected before the new one is selected, and a
// press on nothing leaves no selection.
TEST_F(EventSystemTest, PressingElsewhereDeselects)
{
    Node &canvas = MakeCanvas("Canvas");
    Node &a = MakeImage(canvas, "A", {-200, 0});
    a.AddComponent<engine::Button>();
    a.AddComponent<SelectProbe>(log);
    Node &b = MakeImage(canvas, "B", {200, 0});
    b.AddComponent<engine::Button>();
    b.AddComponent<SelectProbe>(log);
    Step();

    pointer->Click(ScreenPoint({-200, 0}));
    EXPECT_EQ(Events().GetSelectedNode(), &a);
    pointer->Click(ScreenPoint({200, 0}));
    EXPECT_EQ(Events().GetSelectedNode(), &b);
    pointer->Click(ScreenPoint({-200, 0}));
    pointer->Click(ScreenPoint({0, 700})); // nothing there
    EXPECT_EQ(Events().GetSelectedNode(), nullptr);
    EXPECT_EQ(log, (EventLog{"select:A", "deselect:A", "select:B", "deselect:B", "select:A", "deselect:A"}));

    log.clear();
    // Setting the selection from code must raise the same events as a press does.
    Events().SetSelectedNode(&b);
    Events().SetSelectedNode(nullptr);
    EXPECT_EQ(log, (EventLog{"select:B", "deselect:B"}));
}

// The button's own click handler destroys its node. Both handlers still run, which makes two
// clicks, and the node is gone by the time Up returns.
TEST_F(EventSystemTest, AButtonThatDestroysItselfOnClickDoesNotCrash)
{
    Node &canvas = MakeCanvas("Canvas");
    Node &node = Probed(canvas, "Btn", {0, 0});
    auto &button = node.AddComponent<engine::Button>();
    int clicks = 0;
    // Tells afterwards whether the node still exists; the plain references node and button must
    // not be used once it is destroyed.
    const engine::Ref<Node> ref(node);
    button.onClick
        .Connect(
            [&]
            {
                ++clicks;
                engine::Destroy(*ref);
            })
        .Release();
    button.onClick.Connect([&] { ++clicks; }).Release(); // still raised: destruction waits for the end of the frame
    Step();

    pointer->Down(ScreenPoint({0, 0}));
    pointer->Up(ScreenPoint({0, 0}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(clicks, 2);
    // Clicks and drags across the empty spot show that the event system no longer delivers
    // anything to the destroyed button.
    pointer->Click(ScreenPoint({0, 0}));
    pointer->Drag(ScreenPoint({0, 0}), ScreenPoint({0, 200}));
    EXPECT_EQ(clicks, 2);
}

// Unlike Destroy, unloading the scene from a handler cuts the event short: the handler connected
// after it must not run. The button reference is dead once Click returns.
TEST_F(EventSystemTest, AHandlerThatUnloadsTheSceneMidEventDoesNotCrash)
{
    Node &canvas = MakeCanvas("Canvas");
    auto &button = MakeImage(canvas, "Btn", {0, 0}).AddComponent<engine::Button>();
    bool second = false;
    button.onClick.Connect([&] { Eng().UnloadScene(); }).Release();
    button.onClick.Connect([&] { second = true; }).Release();
    Step();
    pointer->Click(ScreenPoint({0, 0}));
    EXPECT_EQ(Eng().GetScene().RootCount(), 0u);
    EXPECT_FALSE(second); // its button went with the scene
}

TEST_F(EventSystemTest, SdlEventsTakeTheSameRoute)
{
    Node &canvas = MakeCanvas("Canvas");
    Probed(canvas, "Target", {0, 0});
    Step();

    // The point (540, 960) is the canvas centre, where Target sits. The same structure is sent
    // again for the release with only its type changed, so both halves of the click share button
    // and position.
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 540;
    event.button.y = 960;
    engine::SdlEvents::Dispatch(event);
    EXPECT_TRUE(log.empty()); // queued until the next frame's Input stage
    Step();
    event.type = SDL_MOUSEBUTTONUP;
    engine::SdlEvents::Dispatch(event);
    Step();
    EXPECT_EQ(Only(log, "click"), EventLog{"click:Target"});

    // Touches reported a second time as a mouse are taken once, as touches with normalised points.
    log.clear();
    SDL_Event touch{};
    touch.type = SDL_FINGERDOWN;
    touch.tfinger.fingerId = 77;
    // Half of the width and half of the height is again the centre, the same spot that the mouse
    // events name in pixels.
    touch.tfinger.x = 0.5f;
    touch.tfinger.y = 0.5f;
    engine::SdlEvents::Dispatch(touch);
    event.type = SDL_MOUSEBUTTONDOWN;
    // Marks the mouse event as one SDL made from a touch. If it were taken as well, the log would
    // hold two clicks on Target instead of one.
    event.button.which = SDL_TOUCH_MOUSEID;
    engine::SdlEvents::Dispatch(event);
    Step();
    touch.type = SDL_FINGERUP;
    engine::SdlEvents::Dispatch(touch);
    event.type = SDL_MOUSEBUTTONUP;
    engine::SdlEvents::Dispatch(event);
    Step();
    EXPECT_EQ(Only(log, "click"), EventLog{"click:Target"});
    EXPECT_EQ(Only(log, "exit"), EventLog{"exit:Target"}); // it was a finger
}

// Uses a 200 by 100 rectangle turned a quarter and raised to z = 5, so that a mix-up of axes or a
// lost depth shows in the results.
TEST_F(EventSystemTest, ScreenPointConversionsOnRectangles)
{
    Node &canvas = MakeCanvas("Canvas");
    Node &rect = MakeImage(canvas, "Rect", {100, 200}, {200, 100});
    rect.SetLocalEulerAngles({0, 0, 90});
    rect.SetLocalPosition({100, 200, 5});

    Vec2 local;
    // The point lies 50 units above the rectangle's centre. Undoing the quarter turn makes that 50
    // units along the local x axis, hence (50, 0).
    ASSERT_TRUE(engine::RectUtility::ScreenPointToLocalPointInRectangle(rect, ScreenPoint({100, 250}), local));
    EXPECT_NEAR(local.x, 50.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    engine::Vec3 world;
    ASSERT_TRUE(engine::RectUtility::ScreenPointToWorldPointInRectangle(rect, ScreenPoint({100, 250}), world));
    EXPECT_EQ(world, engine::Vec3(100, 250, 5));
    // After the turn the width runs vertically, 100 units each way, so 90 above the centre is
    // inside. The height runs sideways, 50 each way, so 80 to the right is outside.
    EXPECT_TRUE(engine::RectUtility::RectangleContainsScreenPoint(rect, ScreenPoint({100, 290})));  // along its width
    EXPECT_FALSE(engine::RectUtility::RectangleContainsScreenPoint(rect, ScreenPoint({180, 200}))); // beyond its height

    // With no extent along x the rectangle no longer spans a plane, so the conversion has to
    // report failure instead of a point.
    rect.SetLocalScale({0, 1, 1});
    EXPECT_FALSE(engine::RectUtility::ScreenPointToWorldPointInRectangle(rect, ScreenPoint({100, 250}), world));
}

} // namespace
