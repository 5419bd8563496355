// SkySettings: a scene's sky and daylight. While the component is enabled its values
// are the world's sky (horizon and zenith colours, clouds) and light (the sun's place,
// colour and strength, the ambient light); when it goes (its scene or environment
// leaves) both go back to the plain defaults, so the next scene starts neutral.
//
//   {"type": "SkySettings", "fields": {"horizon": "#c9d8e6", "zenith": "#3f6fb0",
//       "clouds": 0.4, "sunElevation": 35, "sunAzimuth": 150, "sunColor": "#fff1d8",
//       "sunIntensity": 1.1, "ambient": "#5c6878"}}
//   horizon, zenith  the sky's colours at the horizon and straight up
//   clouds           0-1, how much of the sky the clouds cover (0: a clear sky)
//   cloudColor       their colour in full sun
//   sunElevation     degrees above the horizon (negative: below it, a night)
//   sunAzimuth       degrees round from +Z (the way the levels run) towards +X
//   sunColor, sunIntensity, ambient   the light on every surface
//   exposure         brightness of the whole picture (1)
// Control: "Apply" sets the world's sky and light again after code changed the fields.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/render/render_settings.h"

namespace velmar {

class SkySettings : public Behaviour {  // registered as "SkySettings"
public:
    static void reflect(TypeBuilder<SkySettings>& t);

    SkyParams sky() const;            // the fields as the world's sky takes them
    LightingParams lighting() const;  // and as its light
    void apply();

    Color horizon{0.62f, 0.72f, 0.85f, 1};
    Color zenith{0.22f, 0.42f, 0.75f, 1};
    float clouds = 0.3f;
    Color cloudColor{1, 1, 1, 1};
    float sunElevation = 45;
    float sunAzimuth = 150;
    Color sunColor{1, 0.96f, 0.88f, 1};
    float sunIntensity = 1;
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    float exposure = 1;

protected:
    void onEnable() override { apply(); }
    void onDisable() override;
};

}  // namespace velmar
