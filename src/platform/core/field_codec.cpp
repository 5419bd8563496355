/*
 * Reads colours and object references from scene JSON and redirects references in copies. Each
 * check leaves through ctx.fail(), which throws, so later lines can rely on the checked shape. A
 * colour is stored at once; a reference yields only a path, bound by a callback after the scene is
 * built.
 */
#include "platform/core/field_codec.h"

#include "platform/core/game_object.h"

namespace velmar {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldCodec<Color>::read(Color& v, const nlohmann::json& j, FieldContext& ctx) {
    constexpr const char* what = "a colour: [r, g, b], [r, g, b, a] (0-1) or \"#rrggbb\" / \"#rrggbbaa\"";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.fail(what);
        float c[4] = {1, 1, 1, 1};
        // Takes one pair of digits per channel after the '#': "#ff8000" gives 255, 128 and 0,
        // stored as 1, about 0.5 and 0, and alpha keeps its 1.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hexDigit(s[i + 1]);
            int lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) ctx.fail(what);
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        v = Color{c[0], c[1], c[2], c[3]};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.fail(what);
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.fail(what);
        c[i] = j[i].get<float>();
        if (c[i] < 0 || c[i] > 1) ctx.fail(what);
    }
    v = Color{c[0], c[1], c[2], c[3]};
}

std::string detail::readRefPath(const nlohmann::json& j, FieldContext& ctx) {
    constexpr const char* what = "a reference {\"ref\": \"Path/To/Object\"} or null";
    if (j.is_null()) return "";
    if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string()) ctx.fail(what);
    std::string path = j["ref"].get<std::string>();
    // An empty path is refused, so callers can take an empty result to mean null.
    if (path.empty()) ctx.fail(what);
    return path;
}

void FieldCodec<Handle<GameObject>>::read(Handle<GameObject>& v, const nlohmann::json& j,
                                          FieldContext& ctx) {
    v.reset();
    std::string path = detail::readRefPath(j, ctx);
    if (path.empty()) return;
    // The callback writes through a reference to v, so the field must keep its address until paths
    // are resolved.
    ctx.resolveLater(path, [&v](GameObject* o) -> std::string {
        v = Handle<GameObject>(o);
        return "";
    });
}

void FieldCodec<Handle<GameObject>>::copy(const Handle<GameObject>& s, Handle<GameObject>& d,
                                          const Remap& remap) {
    // A target inside the copied hierarchy is replaced by its copy; for one outside, the source's
    // handle is kept.
    Object* mapped = remap.map(s.id());
    d = mapped ? Handle<GameObject>(static_cast<GameObject*>(mapped)) : s;
}

}  // namespace velmar
