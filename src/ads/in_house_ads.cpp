#include "ads/in_house_ads.h"

#include <charconv>
#include <string_view>

#include "ads/store_page.h"
#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/ui/event_system.h"

void InHouseAds::reflect(velmar::TypeBuilder<InHouseAds>& t) {
    t.field("linkStr", &InHouseAds::linkStr);
    t.field("isRandom", &InHouseAds::isRandom);
    t.control("OpenLink", &InHouseAds::OpenLink);
}

// Deactivating the object stops the rotation; the counter keeps its value. Switching
// only the behaviour off and on again leaves one rotation, not two.
void InHouseAds::onEnable() {
    stopSequence(rotation_);
    rotation_ = startSequence(SwapAds());
}

velmar::Sequence InHouseAds::SwapAds() {
    for (;;) {
        const int count = static_cast<int>(gameObject().childCount());
        if (count == 0) co_return;
        for (int i = 0; i < count; ++i) gameObject().child(static_cast<std::size_t>(i))->setActive(false);
        const int shown = isRandom ? velmar::random().intInclusive(0, count - 1) : adCounter;
        // A counter left beyond the entries (some were removed) shows nothing this round
        // and starts again from the first.
        if (shown >= 0 && shown < count) gameObject().child(static_cast<std::size_t>(shown))->setActive(true);
        co_await velmar::waitReal(kSecondsPerEntry);
        adCounter = adCounter >= count - 1 ? 0 : adCounter + 1;
    }
}

// The pressed button's name is the entry's index; anything else opens nothing.
void InHouseAds::OpenLink() {
    velmar::GameObject* selected = velmar::eventSystem().currentSelected().get();
    if (!selected) return;
    const std::string_view name = selected->name();
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (error != std::errc() || end != name.data() + name.size() || index >= linkStr.size()) return;
    VelmarPkg::openStorePage(linkStr[index]);
}
