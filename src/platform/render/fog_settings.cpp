// FogSettings: from scene fields to the world's fog, and back to clear when it leaves.
#include "platform/render/fog_settings.h"

#include "platform/core/world.h"

namespace velmar {

void FieldCodec<FogMode>::read(FogMode& v, const nlohmann::json& j, FieldContext& ctx) {
    constexpr const char* what = "a fog mode: \"linear\", \"exponential\" or \"exponential2\"";
    if (!j.is_string()) ctx.fail(what);
    std::optional<FogMode> mode = fogModeNamed(j.get_ref<const std::string&>());
    if (!mode) ctx.fail(what);
    v = *mode;
}

void FogSettings::reflect(TypeBuilder<FogSettings>& t) {
    t.field("fog", &FogSettings::fog);
    t.field("color", &FogSettings::color);
    t.field("mode", &FogSettings::mode);
    t.field("density", &FogSettings::density, {0, 10});
    t.field("start", &FogSettings::start, {0, 1e7});
    t.field("end", &FogSettings::end, {0, 1e7});
    t.control("SetFog", &FogSettings::setFog);
    t.control("Apply", &FogSettings::apply);
}

FogParams FogSettings::params() const {
    return FogParams{fog, color, mode, density, start, end};
}

void FogSettings::setFog(bool on) {
    fog = on;
    apply();
}

void FogSettings::apply() {
    RenderSettings& settings = RenderSettings::of(world());
    settings.fog = params();
    settings.fogSource = id();
}

void FogSettings::onDisable() {
    // Only undo what this one set: another scene's FogSettings may have taken over since.
    RenderSettings& settings = RenderSettings::of(world());
    if (settings.fogSource != id()) return;
    settings.fog = FogParams{};
    settings.fogSource = {};
}

}  // namespace velmar
