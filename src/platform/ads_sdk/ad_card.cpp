#include "platform/ads_sdk/ad_card.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::ads {

namespace {

// Drawn above every canvas the game can have.
constexpr int kSortingOrder = std::numeric_limits<int>::max();

constexpr Color kBackdrop{0.043f, 0.055f, 0.075f, 1};
constexpr Color kInterstitialCard{0.114f, 0.208f, 0.341f, 1};
constexpr Color kRewardedCard{0.42f, 0.306f, 0.086f, 1};
constexpr Color kText{0.95f, 0.957f, 0.969f, 1};
constexpr Color kDimText{0.79f, 0.827f, 0.867f, 1};
constexpr Color kBarBack{0, 0, 0, 0.35f};
constexpr Color kBar{0.91f, 0.333f, 0.165f, 1};
constexpr Color kCloseButton{0.95f, 0.957f, 0.969f, 0.92f};
constexpr Color kCloseMark{0.067f, 0.086f, 0.114f, 1};

UiDrawItem image(std::string path, UiRect rect, Color color) {
    UiDrawItem item;
    item.widget = UiWidget::Image;
    item.path = std::move(path);
    item.rect = rect;
    item.color = color;
    item.sortingOrder = kSortingOrder;
    return item;
}

UiDrawItem text(std::string path, UiRect rect, std::string content, float pixels, Color color) {
    UiDrawItem item;
    item.widget = UiWidget::Text;
    item.path = std::move(path);
    item.rect = rect;
    item.color = color;
    item.sortingOrder = kSortingOrder;
    item.raycastTarget = false;
    item.text = std::move(content);
    item.fontSize = static_cast<int>(std::lround(pixels));
    item.fontPixels = pixels;
    item.horizontalAlign = HorizontalAlign::Center;
    item.verticalAlign = VerticalAlign::Middle;
    return item;
}

// A band of the card, `top` and `height` in units from the card's top edge.
UiRect band(const AdCard::Layout& l, float top, float height) {
    return UiRect{{l.card.min.x, l.card.min.y + top * l.scale}, {l.card.size.x, height * l.scale}};
}

}  // namespace

AdCard::Layout AdCard::layout(Vec2 screenSize) {
    Layout l;
    // A 1280 x 720 screen, or 720 x 1280 held upright, is one unit a pixel.
    const bool portrait = screenSize.y > screenSize.x;
    const Vec2 reference = portrait ? Vec2{720, 1280} : Vec2{1280, 720};
    l.scale = std::max(0.25f, std::min(screenSize.x / reference.x, screenSize.y / reference.y));
    Vec2 card{std::min(screenSize.x * 0.86f, 980 * l.scale), std::min(screenSize.y * 0.72f, 470 * l.scale)};
    l.card = UiRect{(screenSize - card) * 0.5f, card};
    const float side = 72 * l.scale, margin = 24 * l.scale;
    l.close = UiRect{{screenSize.x - margin - side, margin}, {side, side}};
    return l;
}

std::string AdCard::title(const AdScreen& ad) {
    return ad.format == AdFormat::Rewarded ? "Rewarded ad" : "Interstitial ad";
}

std::string AdCard::status(const AdScreen& ad) {
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(ad.secondsLeft)));
    if (ad.format == AdFormat::Rewarded) {
        return ad.ended ? "Reward earned" : "Reward in " + seconds + " s";
    }
    return ad.ended ? "The ad is over" : "The ad ends in " + seconds + " s";
}

UiFrame AdCard::frame(Vec2 screenSize) const {
    UiFrame frame;
    frame.screenSize = screenSize;
    std::optional<AdScreen> ad = network_.screen();
    if (!ad || screenSize.x <= 0 || screenSize.y <= 0) return frame;
    const Layout l = layout(screenSize);
    const float s = l.scale;
    auto& items = frame.items;

    items.push_back(image("AdCard/Backdrop", UiRect{{0, 0}, screenSize}, kBackdrop));
    items.push_back(image("AdCard/Card", l.card,
                          ad->format == AdFormat::Rewarded ? kRewardedCard : kInterstitialCard));
    items.push_back(text("AdCard/Card/Title", band(l, 40, 80), title(*ad), 60 * s, kText));
    items.push_back(text("AdCard/Card/Network", band(l, 125, 40), "Simulated ad network", 26 * s, kDimText));
    items.push_back(text("AdCard/Card/Unit", band(l, 170, 40), "Ad unit " + ad->adUnitId, 26 * s, kDimText));
    items.push_back(text("AdCard/Card/Status", band(l, 250, 60), status(*ad), 44 * s, kText));

    UiRect bar = band(l, 340, 18);
    bar.min.x += 60 * s;
    bar.size.x = std::max(0.0f, bar.size.x - 120 * s);
    items.push_back(image("AdCard/Card/Bar", bar, kBarBack));
    UiDrawItem fill = image("AdCard/Card/Bar/Fill", bar, kBar);
    fill.imageType = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillOrigin = FillOrigin::Left;
    fill.fillAmount = ad->length > 0 ? static_cast<float>(1 - ad->secondsLeft / ad->length) : 1;
    items.push_back(fill);
    items.push_back(text("AdCard/Card/Hint", band(l, 390, 40), "Esc or \u2715 closes the ad", 24 * s, kDimText));

    UiDrawItem close = image("AdCard/Close", l.close, kCloseButton);
    close.button = true;
    close.interactable = true;
    items.push_back(close);
    items.push_back(text("AdCard/Close/Mark", l.close, "\u2715", 40 * s, kCloseMark));
    return frame;
}

void AdCard::pointerPressed(Vec2 screenPoint, Vec2 screenSize) {
    const Layout l = layout(screenSize);
    if (l.close.contains(screenPoint)) {
        network_.closeByPlayer();
    } else if (l.card.contains(screenPoint)) {
        network_.clickByPlayer();
    }
}

}  // namespace velmar::ads
