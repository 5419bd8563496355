// The clip library: its file's errors (the library stays as it was), reloads, and
// clip names in scene files read through the real scene loader.
#include "platform/audio/clip_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_reader.h"

namespace velmar {
namespace {

// The starting library for most tests: two valid clips, in the order names() reports them.
constexpr const char* kTwoClips = R"({"clips": [
  {"name": "beep", "duration": 0.1, "layers": [{"wave": "sine", "frequency": 880}]},
  {"name": "hiss", "duration": 0.2, "layers": [{"wave": "noise", "cutoff": 3000}]}]})";

// A file with one clip whose only layer is `layer`.
std::string withLayer(const std::string& layer) {
    // The closing brackets end the layers, the clip, the list and the file, so the argument must
    // be one complete JSON object. The clip is 1 s long, which the rows about layer length count
    // on.
    return R"({"clips": [{"name": "x", "duration": 1, "layers": [)" + layer + "]}]}";
}

// A file with one clip of `count` noise layers.
std::string withLayers(int count) {
    std::string layers;
    for (int i = 0; i < count; ++i) layers += std::string(i ? ", " : "") + R"({"wave": "noise"})";
    return withLayer(layers);
}

// A file of `clips` clips of `seconds` each, with `layers` noise layers each.
std::string manyClips(int clips, double seconds, int layers) {
    std::string text = R"({"clips": [)";
    for (int c = 0; c < clips; ++c) {
        text += std::string(c ? ", " : "") + R"({"name": "c)" + std::to_string(c) +
                R"(", "duration": )" + std::to_string(seconds) + R"(, "layers": [)";
        for (int i = 0; i < layers; ++i) text += std::string(i ? ", " : "") + R"({"wave": "noise"})";
        text += "]}";
    }
    return text + "]}";
}

TEST(ClipLibrary, BrokenFilesAreRefusedWithTheirPlaceAndLeaveTheLibraryAlone) {
    struct Case {
        std::string text;
        std::string error;  // what follows "test/sounds.json: "
    };
    const std::vector<Case> cases = {
        {"{\"clips\": [\n  {\"name\": }", "at line 2, column 12: not valid JSON"},
        {R"({"clips": [{"name": "x", "duration": 1e999, "layers": []}]})", "not valid JSON"},
        {R"([1, 2])", "at /: expected an object with \"clips\""},
        {R"({"clips": [], "volume": 1})", "at /volume: expected only the key clips"},
        {R"({"clips": {"beep": 1}})", "at /clips: expected a list of clips"},
        {R"({"clips": [{"duration": 1, "layers": []}]})", "at /clips/0/name: expected a clip name"},
        {R"({"clips": [{"name": "x", "duration": 0, "layers": []}]})",
         "at /clips/0/duration: expected a number above 0 and at most 30"},
        {R"({"clips": [{"name": "x", "duration": 31, "layers": []}]})",
         "at /clips/0/duration: expected a number above 0 and at most 30"},
        {R"({"clips": [{"name": "x", "duration": 1, "layers": []}]})",
         "at /clips/0/layers: expected a list of 1 to 16 layers"},
        {withLayers(17), "at /clips/0/layers: expected a list of 1 to 16 layers (it has 17)"},
        // The file as a whole: the clips' length, and the sound their layers render.
        {manyClips(5, 25, 1),
         "at /clips/4: expected clips lasting at most 120 s in all (the clips up to this one "
         "last 125 s)"},
        {manyClips(4, 29, 5),
         "at /clips/3: expected layers rendering at most 480 s of sound in all (the clips up "
         "to this one render 580 s)"},
        {withLayer(R"({"wave": "buzz", "frequency": 100})"),
         "at /clips/0/layers/0/wave: expected one of sine, square, saw, triangle, noise"},
        {withLayer(R"({"wave": "sine", "frequency": 100, "volum": 1})"),
         "at /clips/0/layers/0/volum: expected one of the keys wave, frequency"},
        {withLayer(R"({"wave": "sine"})"),
         "at /clips/0/layers/0: expected either \"frequency\" or \"notes\" on a sine layer"},
        {withLayer(R"({"wave": "sine", "frequency": 30000})"),
         "at /clips/0/layers/0/frequency: expected a number from 1 to 22050"},
        {withLayer(R"({"wave": "noise", "frequency": 100})"),
         "at /clips/0/layers/0/frequency: expected no pitch on a noise layer"},
        {withLayer(R"({"wave": "square", "notes": ["C4", "H4"], "step": 0.1})"),
         "at /clips/0/layers/0/notes/1: expected a note name"},
        {withLayer(R"({"wave": "square", "notes": ["C4"]})"),
         "at /clips/0/layers/0: expected \"notes\" and \"step\" together"},
        {withLayer(R"({"wave": "sine", "frequency": 100, "envelope": {"sustain": 2}})"),
         "at /clips/0/layers/0/envelope/sustain: expected a number from 0 to 1"},
        {withLayer(R"({"wave": "sine", "frequency": 100, "start": 0.5, "length": 1})"),
         "at /clips/0/layers/0: expected a layer within the clip's 1 s (it runs from 0.5 s to 1.5 "
         "s)"},
        {withLayer(R"({"wave": "sine", "notes": ["C4", "D4", "E4"], "step": 0.5})"),
         "at /clips/0/layers/0: expected a layer within the clip's 1 s"},
        {R"({"clips": [{"name": "a", "duration": 1, "layers": [{"wave": "noise"}]},
                       {"name": "a", "duration": 1, "layers": [{"wave": "noise"}]}]})",
         "at /clips/1/name: expected a name not used before (\"a\" is)"},
    };
    ClipLibrary library;
    ASSERT_EQ(library.parse(kTwoClips, "test/sounds.json"), std::nullopt);
    Handle<AudioClip> beep = library.get("beep");
    std::vector<float> before(beep->samples().begin(), beep->samples().end());
    for (const Case& c : cases) {
        std::optional<std::string> error = library.parse(c.text, "test/sounds.json");
        ASSERT_TRUE(error.has_value()) << c.text;
        EXPECT_EQ(error->rfind("test/sounds.json: " + c.error, 0), 0u) << *error;
        EXPECT_EQ(library.names(), (std::vector<std::string>{"beep", "hiss"}));
        ASSERT_TRUE(beep);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), beep->samples().begin(),
                               beep->samples().end()));
    }
}

TEST(ClipLibrary, MissingFileIsAnError) {
    ClipLibrary library;
    EXPECT_EQ(library.load("no/such/sounds.json"),
              std::optional<std::string>("no/such/sounds.json: cannot be read (No such file or directory)"));
}

// Handles to clips that stay keep working and hear the new sound; dropped clips read
// empty, and a voice that was playing the old buffer still holds it.
TEST(ClipLibrary, ReloadKeepsClipsByName) {
    ClipLibrary library;
    ASSERT_EQ(library.parse(kTwoClips, "sounds.json"), std::nullopt);
    Handle<AudioClip> beep = library.get("beep");
    Handle<AudioClip> hiss = library.get("hiss");
    std::shared_ptr<const ClipSound> oldBeep = beep->sound();
    ASSERT_EQ(library.parse(R"({"clips": [
        {"name": "beep", "duration": 0.3, "layers": [{"wave": "square", "frequency": 440}]},
        {"name": "thud", "duration": 0.2, "layers": [{"wave": "sine", "frequency": 60}]}]})",
                            "sounds.json"),
              std::nullopt);
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep.get(), library.find("beep"));
    EXPECT_EQ(beep->frameCount(), 13230u);
    EXPECT_EQ(oldBeep->samples().size(), 4410u);
    EXPECT_FALSE(hiss);
    EXPECT_EQ(library.names(), (std::vector<std::string>{"beep", "thud"}));
    library.clear();
    EXPECT_FALSE(beep);
}

// Loading renders nothing: lengths are known from the descriptions, and samples are
// made when first asked for, or all at once by the worker a sound device starts.
TEST(ClipLibrary, ClipsAreRenderedWhenFirstNeededOrByThePreparingWorker) {
    ClipLibrary library;
    ASSERT_EQ(library.parse(kTwoClips, "sounds.json"), std::nullopt);
    AudioClip* beep = library.find("beep");
    AudioClip* hiss = library.find("hiss");
    EXPECT_FALSE(beep->rendered());
    EXPECT_FALSE(hiss->rendered());
    EXPECT_EQ(beep->frameCount(), 4410u);
    EXPECT_DOUBLE_EQ(hiss->length(), 0.2);

    EXPECT_EQ(beep->samples().size(), 4410u);
    EXPECT_TRUE(beep->rendered());
    EXPECT_FALSE(hiss->rendered()) << "only what was asked for";

    library.prepareInBackground();
    library.waitForPreparation();
    EXPECT_TRUE(hiss->rendered());
    EXPECT_EQ(hiss->samples().size(), hiss->frameCount());

    // A reload while the worker runs stops it; the new clips wait to be asked for.
    library.prepareInBackground();
    ASSERT_EQ(library.parse(R"({"clips": [
        {"name": "beep", "duration": 0.5, "layers": [{"wave": "saw", "frequency": 220}]}]})",
                            "sounds.json"),
              std::nullopt);
    EXPECT_FALSE(beep->rendered());
    EXPECT_EQ(beep->frameCount(), 22050u);
}

// ---- clip names in scene files ------------------------------------------------------

// A game component that picks from several crash sounds.
class CrashSounds : public Behaviour {
public:
    std::vector<Handle<AudioClip>> clips;
    // Registers the list under the key used in the scene file; this is what lets the loader fill a
    // vector of handles from a list of names.
    static void reflect(TypeBuilder<CrashSounds>& t) { t.field("clips", &CrashSounds::clips); }
};

// Runs scene text through the real loader against the shared clip library, with a new world for
// each test.
class SceneClips : public ::testing::Test {
protected:
    void SetUp() override {
        // Types and clips must be registered before any scene is built, because the loader looks
        // both up by name. The registry is global, so these lines run on it again for each test in
        // the process.
        registerAudioComponents(ComponentRegistry::global());
        ComponentRegistry::global().add<CrashSounds>("CrashSounds");
        ASSERT_EQ(audioClips().parse(kTwoClips, "sounds.json"), std::nullopt);
    }
    // The shared library outlives the fixture, so its clips are removed here. This runs before the
    // world is destroyed, and the sources still in it are left with handles that read empty.
    void TearDown() override { audioClips().clear(); }

    // Builds a one-object scene with the given components; "" or the loader's error.
    std::string build(const std::string& components) {
        // The argument is spliced into the component list as it stands, so several components are
        // passed separated by commas.
        std::string text = R"({"objects": [{"name": "Car", "components": [)" + components + "]}]}";
        try {
            // Parsing and building are both inside the try, so the test gets the message whichever
            // of the two throws. The file name passed to parseScene is what the messages start
            // with.
            PrefabLoader prefabs = PrefabLoader::none();
            ParsedScene scene = parseScene(text, "scenes/Test.json", prefabs);
            buildScene(world, scene);
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
    World world;
};

TEST_F(SceneClips, SourcesAndListsReadClipNames) {
    ASSERT_EQ(
        build(R"({"type": "AudioSource", "fields": {"clip": "beep", "volume": 0.5, "pitch": 1.5,
                                                          "loop": true, "playOnAwake": true}},
                       {"type": "CrashSounds", "fields": {"clips": ["hiss", "beep"]}})"),
        "");
    GameObject* car = world.find("Car");
    // Stops the test before the pointer is used; a scene that loads without error could still lack
    // the object.
    ASSERT_NE(car, nullptr);
    AudioSource* source = car->getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    // The name must resolve to the library's own clip, not to a copy, or a later reload would not
    // reach this source.
    EXPECT_EQ(source->clip().get(), audioClips().find("beep"));
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->isPlaying());  // played on awake

    const std::vector<Handle<AudioClip>>& list = car->getComponent<CrashSounds>()->clips;
    ASSERT_EQ(list.size(), 2u);
    // The order is that of the scene file, hiss before beep, and not the library's.
    EXPECT_EQ(list[0].get(), audioClips().find("hiss"));
    EXPECT_EQ(list[1].get(), audioClips().find("beep"));

    // The "Stop" and "Play" controls, as a scene binding calls them.
    const ComponentType* type = ComponentRegistry::global().find("AudioSource");
    // A control is found by its name together with the kind of argument it takes; these two take
    // none, so an empty ControlArg is passed.
    type->control("Stop", ArgKind::None)->invoke(*source, ControlArg{});
    EXPECT_FALSE(source->isPlaying());
    type->control("Play", ArgKind::None)->invoke(*source, ControlArg{});
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(SceneClips, UnknownOrMistypedNamesFailTheLoad) {
    // The path in the message leads to the exact value: first object, first component, field
    // "clip". An unknown name fails the load instead of leaving a silent source.
    EXPECT_EQ(
        build(R"({"type": "AudioSource", "fields": {"clip": "crash_nope"}})"),
        "scenes/Test.json: at /objects/0/components/0/fields/clip: expected the name of a clip in "
        "the sound library, not \"crash_nope\"");
    // The path ends in 1 because "beep" at index 0 is fine and the number after it is not.
    EXPECT_EQ(
        build(R"({"type": "CrashSounds", "fields": {"clips": ["beep", 3]}})"),
        "scenes/Test.json: at /objects/0/components/0/fields/clips/1: expected a clip name (a "
        "string) or null");
    // An explicit null is a valid way to say there is no clip, so it loads without an error.
    EXPECT_EQ(build(R"({"type": "AudioSource", "fields": {"clip": null}})"), "");
}

}  // namespace
}  // namespace velmar
