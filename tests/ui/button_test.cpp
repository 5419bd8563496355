/*
 * Checks how a button is registered, filled from scene data, driven by another button's action and
 * copied with its object. Field reads go through the registry's FieldInfo with a fake context that
 * turns failures into exceptions and keeps object references pending until they are resolved
 * against a world. Clicks are then sent through an EventSystem, and a recorder component logs what
 * the bindings called. The global registry has to know Button before a field is read, which is why
 * recorderType() is called first.
 */
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/field_codec.h"
#include "ui/ui_test_scene.h"

namespace velmar {
namespace {

using test::recorderCall;
using Log = std::vector<std::string>;

// The loader's side, reduced to what a field read needs: failures throw, references
// are bound by path against one world when the test asks.
class FakeContext : public FieldContext {
  public:
    // Must not return, so it throws; the test for a wrongly typed value catches exactly this
    // exception type.
    [[noreturn]] void fail(const std::string& expected) override {
        throw std::runtime_error("expected " + expected);
    }
    // Only stores the path and the callback. The binding has no target until resolve() runs, so a
    // click before that would not test it.
    void resolveLater(std::string path, std::function<std::string(GameObject*)> bind) override {
        pending_.emplace_back(std::move(path), std::move(bind));
    }
    void push(std::string) override {}
    void pop() override {}
    // Looks up each stored path and hands the object to its callback. A path that is not found
    // ends this function at the ASSERT, leaving the rest unbound and the list uncleared.
    void resolve(World& world) {
        for (auto& [path, bind] : pending_) {
            GameObject* o = world.find(path);
            ASSERT_NE(o, nullptr) << path;
            EXPECT_EQ(bind(o), "") << path;
        }
        pending_.clear();
    }

  private:
    std::vector<std::pair<std::string, std::function<std::string(GameObject*)>>> pending_;
};

// Reads one field the way scene data would, through the registered FieldInfo rather than the
// setter. A failed ASSERT leaves only this helper, not the calling test.
void readField(Button& button, const std::string& field, const nlohmann::json& value,
               FakeContext& ctx) {
    const ComponentType* type = ComponentRegistry::global().find("Button");
    ASSERT_NE(type, nullptr);
    const FieldInfo* info = type->field(field);
    ASSERT_NE(info, nullptr) << field;
    info->read(button, value, ctx);
}

TEST(ButtonTest, RegisteredWithItsFieldsAndOperation) {
    // A registry of its own keeps this test independent of what other tests put into the global
    // one.
    ComponentRegistry registry;
    registerUiComponents(registry);
    const ComponentType* type = registry.find("Button");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->type, std::type_index(typeid(Button)));
    std::vector<std::string> fields;
    for (const FieldInfo& f : type->fields) fields.push_back(f.name);
    EXPECT_EQ(fields,
              (std::vector<std::string>{"interactable", "onClick", "onPress", "onRelease"}));
    EXPECT_NE(type->control("SetInteractable", ArgKind::Bool), nullptr);
    EXPECT_TRUE(Button().interactable()) << "buttons start interactable";
}

TEST(ButtonTest, SceneFieldsSetInteractableAndBindings) {
    test::recorderType();
    test::UiScene scene;
    FakeContext ctx;
    readField(*scene.buttonA, "interactable", false, ctx);
    EXPECT_FALSE(scene.buttonA->interactable());
    // A string is not accepted for a bool: the read reports it through fail(), which throws.
    EXPECT_THROW(readField(*scene.buttonA, "interactable", "no", ctx), std::runtime_error);

    // Each list gets one action whose argument is the field's own name, so the log shows which
    // list fired. The names stand in the order a click fires them, press, release, click, and the
    // expected log repeats that order.
    const char* fields[] = {"onPress", "onRelease", "onClick"};
    for (const char* field : fields) {
        readField(*scene.buttonB, field,
                  nlohmann::json::parse(std::string(R"([{"target": "Manager", "component": )"
                                                    R"("TestRecorder", "op": "Record", "arg": ")") +
                                        field + R"("}])"),
                  ctx);
    }
    ctx.resolve(scene.world);
    Input in;
    EventSystem es(in);
    es.click(scene.b);
    EXPECT_EQ(scene.recorder->log, (Log{"onPress", "onRelease", "onClick"}));
}

TEST(ButtonTest, SetInteractableOperationFromAnotherButtonsClick) {
    test::UiScene scene;
    Input in;
    EventSystem es(in);
    // Built by hand instead of read from JSON: clicking A calls SetInteractable(false) on B's
    // button component.
    Action lock;
    lock.target = Handle<GameObject>(scene.b);
    lock.component = Handle<Component>(scene.buttonB);
    lock.arg.kind = ArgKind::Bool;
    lock.arg.b = false;
    // Has to come before the lookup below, which uses the found type at once.
    test::recorderType();  // registers Button too
    lock.control =
        ComponentRegistry::global().find("Button")->control("SetInteractable", ArgKind::Bool);
    scene.buttonA->onClick.actions.push_back(lock);
    scene.recordAll(*scene.buttonB, "B");

    es.click(scene.a);
    EXPECT_FALSE(scene.buttonB->interactable());
    es.click(scene.b);
    EXPECT_TRUE(scene.recorder->log.empty());
    // The click on the locked B neither fires its events nor takes the selection from A.
    EXPECT_EQ(es.currentSelected().get(), scene.a);
}

TEST(ButtonTest, CopyKeepsFieldsAndPointsBindingsAtTheCopy) {
    test::recorderType();
    World world;
    GameObject* menu = world.createObject("Menu");
    auto* recorder = menu->addComponent<test::Recorder>();
    GameObject* play = world.createObject("Play", menu);
    auto* button = play->addComponent<Button>();
    // Set to a value other than the default, so the copy can only show false if the field was
    // really copied.
    button->setInteractable(false);
    button->onClick.actions.push_back(recorderCall(*recorder, "Record", "play"));

    // The recorder sits on the copied root and the button on its child, so the binding points
    // inside the copied tree and has to be redirected to the new recorder.
    GameObject* copy = world.instantiate(*menu);
    auto* copiedButton = copy->findChild("Play")->getComponent<Button>();
    auto* copiedRecorder = copy->getComponent<test::Recorder>();
    ASSERT_NE(copiedButton, nullptr);
    EXPECT_FALSE(copiedButton->interactable());
    // A button that is not interactable ignores clicks, so it is switched on again before the
    // binding is tried.
    copiedButton->setInteractable(true);

    Input in;
    EventSystem es(in);
    es.click(&copiedButton->gameObject());
    EXPECT_EQ(copiedRecorder->log, (Log{"play"}));
    EXPECT_TRUE(recorder->log.empty()) << "the copy's binding calls the copy";
}

}  // namespace
}  // namespace velmar
