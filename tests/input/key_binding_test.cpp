// KeyBinding: keys and gamepad buttons working on-screen controls through the event
// system, frame by frame, and the names a scene file may give it.
#include "platform/ui/key_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_reader.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_components.h"

namespace velmar {
namespace {

using Log = std::vector<std::string>;

// Writes down, in its update, whether the watched button is held by the event system,
// so a test sees that the frame's update already has the press.
class PressWatcher : public Behaviour {
public:
    Button* button = nullptr;
    Log* log = nullptr;

protected:
    void update() override {
        if (eventSystem().pressedButton().get() == button) {
            log->push_back("F" + std::to_string(time().frameCount()) + " update sees it held");
        }
    }
};

class KeyBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetInput();
        resetEventSystem();
        input().attach(world);  // before any binding, as the frame loop does
        GameObject* panel = world.createObject("Panel", world.createObject("Canvas"));
        nos = addButton(panel, "Nos");
        menu = addButton(panel, "Menu");
        binding = nos->gameObject().addComponent<KeyBinding>();
        binding->keys = {"Left Shift", "N"};
        binding->gamepadButtons = {"A"};
    }
    void TearDown() override {
        resetInput();
        resetEventSystem();
    }
    Button* addButton(GameObject* parent, const std::string& name) {
        auto* b = world.createObject(name, parent)->addComponent<Button>();
        World* w = &world;
        Log* l = &log;
        auto note = [w, l, name](const char* what) {
            return [w, l, name, what] {
                l->push_back("F" + std::to_string(w->time().frameCount()) + " " + name + " " +
                             what);
            };
        };
        b->pressed.add(note("pressed"));
        b->released.add(note("released"));
        b->clicked.add(note("clicked"));
        return b;
    }
    // Feeds between frames (as a window's event pump does), then runs one frame.
    void frame(std::initializer_list<std::pair<const char*, bool>> keys = {}) {
        for (const auto& [name, down] : keys) input().setKey(name, down);
        world.runFrame(1.0 / 60);
    }

    World world;
    Log log;
    Button* nos = nullptr;
    Button* menu = nullptr;
    KeyBinding* binding = nullptr;
};

TEST_F(KeyBindingTest, KeyPressesAtTheInputPhaseAndItsReleaseClicks) {
    auto* watcher = world.createObject("Watcher")->addComponent<PressWatcher>();
    watcher->button = nos;
    watcher->log = &log;
    frame();
    frame({{"Left Shift", true}});
    EXPECT_EQ(eventSystem().currentSelected().get(), &nos->gameObject());
    EXPECT_TRUE(binding->holding());
    frame();
    frame({{"Left Shift", false}});
    frame();
    EXPECT_EQ(log, (Log{"F2 Nos pressed", "F2 update sees it held", "F3 update sees it held",
                        "F4 Nos released", "F4 Nos clicked"}));
    EXPECT_FALSE(binding->holding());
    EXPECT_EQ(eventSystem().pressedButton().get(), nullptr);
}

TEST_F(KeyBindingTest, SeveralBoundKeysAndButtonsHoldOnePressUntilTheLastLetsGo) {
    frame({{"N", true}});
    frame({{"Left Shift", true}});  // already held: no second press
    input().setGamepadButton("A", true);
    frame({{"N", false}});
    frame({{"Left Shift", false}});  // the pad's A still holds it
    input().setGamepadButton("A", false);
    frame();
    EXPECT_EQ(log, (Log{"F1 Nos pressed", "F5 Nos released", "F5 Nos clicked"}));

    // A tap between two frames presses and releases within one frame.
    log.clear();
    frame({{"N", true}, {"N", false}});
    EXPECT_EQ(log, (Log{"F6 Nos pressed", "F6 Nos released", "F6 Nos clicked"}));

    // Keys that are not bound do nothing.
    log.clear();
    frame({{"Right Shift", true}, {"Space", true}});
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyBindingTest, UnusableControlIgnoresTheKeyAndLeavesOtherPressesAlone) {
    eventSystem().pointerDown(&menu->gameObject());  // a finger holds Menu
    log.clear();
    nos->setInteractable(false);
    frame({{"N", true}});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(eventSystem().pressedButton().get(), menu);
    // Usable again while the key is still down: only a new press counts.
    nos->setInteractable(true);
    frame();
    frame({{"N", false}});
    EXPECT_TRUE(log.empty());

    // Nor does a control on a hidden canvas, as the driving controls are before the
    // game hands them over.
    auto* canvas = nos->gameObject().parent()->parent()->addComponent<Canvas>();
    canvas->setEnabled(false);
    frame({{"N", true}});
    frame({{"N", false}});
    EXPECT_TRUE(log.empty());
    canvas->setEnabled(true);

    // A disabled binding does nothing either.
    binding->setEnabled(false);
    frame({{"N", true}});
    frame({{"N", false}});
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyBindingTest, DeactivatedWhileHeldReleasesWithoutAClick) {
    frame({{"N", true}});
    nos->gameObject().setActive(false);
    EXPECT_FALSE(binding->holding());
    EXPECT_EQ(eventSystem().pressedButton().get(), nullptr) << "no press left stuck";
    frame();
    nos->gameObject().setActive(true);  // key still down: no new press until it goes down
    frame();
    frame({{"N", false}});
    EXPECT_EQ(log, (Log{"F1 Nos pressed", "F1 Nos released"}));

    // Destroyed while held: the same clean release.
    log.clear();
    frame({{"N", true}});
    world.destroyImmediate(&binding->gameObject());
    EXPECT_EQ(eventSystem().pressedButton().get(), nullptr);
    frame({{"N", false}});
    EXPECT_EQ(log, (Log{"F5 Nos pressed", "F5 Nos released"}));
}

TEST_F(KeyBindingTest, APressTakenByThePointerIsNotReleasedByTheKey) {
    frame({{"N", true}});
    eventSystem().pointerDown(&menu->gameObject());  // the pointer takes the press away
    frame({{"N", false}});
    EXPECT_EQ(eventSystem().pressedButton().get(), menu) << "the pointer's press goes on";
    EXPECT_EQ(log, (Log{"F1 Nos pressed", "F1 Nos released", "F1 Menu pressed"}));
    // And the key presses afresh afterwards.
    log.clear();
    frame({{"N", true}});
    EXPECT_EQ(log, (Log{"F3 Menu released", "F3 Nos pressed"}));
}

// ---- scene files -------------------------------------------------------------------

std::string bindingScene(const std::string& fields) {
    return R"({"objects": [{"name": "Nos", "components": [{"type": "Button"},
              {"type": "KeyBinding", "fields": )" +
           fields + "}]}]}";
}

TEST(KeyBindingSceneTest, NamesAreReadCanonicallyAndUnknownOnesRefused) {
    registerUiComponents(ComponentRegistry::global());
    PrefabLoader none = PrefabLoader::none();
    {
        World world;
        ParsedScene scene = parseScene(
            bindingScene(R"({"keys": ["left shift", "N"], "gamepadButtons": ["start"]})"),
            "bind.json", none);
        buildScene(world, scene);
        auto* b = world.find("Nos")->getComponent<KeyBinding>();
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->keys.size(), 2u);
        EXPECT_EQ(b->keys[0].name, "Left Shift");
        EXPECT_EQ(b->keys[1].name, "N");
        ASSERT_EQ(b->gamepadButtons.size(), 1u);
        EXPECT_EQ(b->gamepadButtons[0].name, "Start");
    }
    struct Case {
        const char* fields;
        std::vector<const char*> inMessage;
    };
    const Case cases[] = {
        {R"({"keys": ["Left Shift", "Shift"]})", {"keys", "1", "\"Shift\"", "unknown key"}},
        {R"({"gamepadButtons": ["Triangle"]})",
         {"gamepadButtons", "\"Triangle\"", "unknown gamepad button"}},
        {R"({"keys": [32]})", {"keys", "a key name"}},
        {R"({"keys": "Space"})", {"keys", "a list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        try {
            World world;
            ParsedScene scene = parseScene(bindingScene(c.fields), "bind.json", none);
            buildScene(world, scene);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            std::string message = e.what();
            for (const char* part : c.inMessage) {
                EXPECT_NE(message.find(part), std::string::npos) << message;
            }
        }
    }
}

}  // namespace
}  // namespace velmar
