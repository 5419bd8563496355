// Feeds any bytes to the input script parser. A rejected script must say why, one line
// per error, each naming the file; an accepted one must hold what the parser promises
// (times in order, known key names, paths within the cap) and then play into a small
// scene without trouble: every line runs, or the run stops with a missing-object error.
// Any broken promise aborts.
//
// Seeds: fuzz/seeds/input_script/ (small valid routes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"

namespace {

using velmar::InputScript;
using velmar::ScriptLine;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "input_script_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

void checkRejected(const velmar::ScriptParseResult& r) {
    if (r.errors.empty()) fail("a rejected script has no error");
    if (r.errors.size() > InputScript::kMaxErrors + 1) fail("more errors than the cap");
    for (const std::string& e : r.errors) {
        if (e.rfind("fuzz.input", 0) != 0) fail("an error does not name the file:", e);
        if (e.find('\n') != std::string::npos) fail("an error is not one line:", e);
    }
}

void checkAccepted(const InputScript& script) {
    double lastT = 0;
    int lastLine = 0;
    for (const ScriptLine& l : script.lines()) {
        if (!(l.t >= lastT)) fail("times go back");
        if (l.line <= lastLine) fail("line numbers do not increase");
        lastT = l.t;
        lastLine = l.line;
        if (l.action == ScriptLine::Action::Key) {
            auto index = velmar::Input::keyIndex(l.key);
            if (!index || velmar::Input::keyNames()[static_cast<std::size_t>(*index)] != l.key) {
                fail("a key name is not canonical:", l.key);
            }
        }
        bool control = l.action == ScriptLine::Action::Click ||
                       l.action == ScriptLine::Action::Press ||
                       l.action == ScriptLine::Action::Release;
        if (control && (l.path.empty() || l.path.size() > InputScript::kMaxPathLength)) {
            fail("an object path is empty or too long");
        }
    }
}

void play(InputScript& script) {
    velmar::World world;
    velmar::Input input;
    velmar::EventSystem events(input);
    velmar::GameObject* panel = world.createObject("Panel", world.createObject("Canvas"));
    world.createObject("Play", panel)->addComponent<velmar::Button>();
    world.createObject("Nos", panel)->addComponent<velmar::Button>()->setInteractable(false);
    // One frame per line at that line's time, and one more for a click's release.
    const auto& lines = script.lines();
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        double t = 0;
        if (i < lines.size()) {
            t = lines[i].t;
        } else if (!lines.empty()) {
            t = lines.back().t;
        }
        input.beginFrame();
        auto err = script.apply(t, world, input, events);
        input.endFrame();
        if (err) {
            if (err->find("no object") == std::string::npos) fail("unexpected play error:", *err);
            if (script.apply(t + 1, world, input, events) != err) fail("the error did not stick");
            return;
        }
    }
    if (!script.finished()) fail("lines were left unplayed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    velmar::ScriptParseResult r = InputScript::parse(text, "fuzz.input");
    if (!r.ok()) {
        checkRejected(r);
        return 0;
    }
    if (!r.errors.empty()) fail("an accepted script has errors");
    checkAccepted(*r.script);
    play(*r.script);
    return 0;
}
