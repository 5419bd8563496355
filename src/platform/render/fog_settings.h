// FogSettings: a scene's fog. While the component is enabled its values are the world's
// fog (RenderSettings); when it goes (its scene unloads) the fog goes with it, so the
// next scene starts clear unless it has its own.
//
//   {"type": "FogSettings", "fields": {"fog": true, "color": "#9aa6b0",
//                                      "mode": "linear", "start": 20, "end": 180}}
//   fog      on or off (default on)
//   color    the fog's colour
//   mode     "linear", "exponential" or "exponential2" (the default)
//   density  for the exponential modes, 0 or more (default 0.01)
//   start, end  for linear: distances of no fog and full fog (default 0 and 300)
// Controls: "SetFog" (true / false) switches it, "Apply" sets the world's fog again
// from the fields after code changed them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/field_codec.h"
#include "platform/render/render_settings.h"

namespace velmar {

// A fog mode by name.
template <>
struct FieldCodec<FogMode> {
    static void read(FogMode& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const FogMode& s, FogMode& d, const Remap&) { d = s; }
};

class FogSettings : public Behaviour {  // registered as "FogSettings"
public:
    static void reflect(TypeBuilder<FogSettings>& t);

    FogParams params() const;  // the fields, as the world's fog would take them
    void setFog(bool on);      // the field and the world's fog
    void apply();              // the world's fog from the fields

    bool fog = true;
    Color color{0.5f, 0.5f, 0.5f, 1};
    FogMode mode = FogMode::ExponentialSquared;
    float density = 0.01f;
    float start = 0;
    float end = 300;

protected:
    void onEnable() override { apply(); }
    void onDisable() override;
};

}  // namespace velmar
