// How field values are read from scene files and carried over by copies.
//
// FieldCodec<T>::read(T&, json, FieldContext&) reads one value or reports what was
// expected through the context (which knows the file and the JSON location);
// FieldCodec<T>::copy(source, target, Remap) copies a value into a copied component,
// redirecting references that point into the copied hierarchy.
//
// A reference in a scene file is {"ref": "Path/To/Object"}, or null. For a component
// field the component of the field's type is looked up on that object.
//
// Numbers: a float or double field refuses what is not finite once read (1e39 in a float
// field, 1e400 anywhere); a field declared with a FieldRange refuses every number of its
// value (each component of a vector, each element of a list) outside that range.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include <typeindex>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace velmar {

class GameObject;
class Component;

// The loader's side of field reading.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    [[noreturn]] virtual void fail(const std::string& expected) = 0;  // throws with the location
    // Resolve a path once the whole scene is built; `bind` returns an error text (what
    // was expected on the object) or "" when it took the object.
    virtual void resolveLater(std::string path, std::function<std::string(GameObject*)> bind) = 0;
    virtual void push(std::string segment) = 0;  // enter a key or an index
    virtual void pop() = 0;
};

// Enters a key or index of the JSON location for the lifetime of the guard.
class FieldLocation {
public:
    FieldLocation(FieldContext& ctx, std::string segment) : ctx_(ctx) { ctx_.push(std::move(segment)); }
    ~FieldLocation() { ctx_.pop(); }
    FieldLocation(const FieldLocation&) = delete;
    FieldLocation& operator=(const FieldLocation&) = delete;
private:
    FieldContext& ctx_;
};

// The numbers a field may hold, ends included; a value outside is refused when the scene
// file is read, with the file, the JSON location and the range in the message.
struct FieldRange {
    double min;
    double max;
};

// Fails (through ctx) on the first number in `value` outside `range`: the value itself,
// or an element of an array at any depth. Anything that is not a number is left to the
// field's codec.
void checkFieldRange(const nlohmann::json& value, const FieldRange& range, FieldContext& ctx);

// Numbers as messages show them: 0.001, 1000000, -1 (no exponent for everyday sizes).
std::string rangeNumber(double v);

// Whether a field type is numbers the scene file writes (for the check that every such
// field has a range).
template <class T>
inline constexpr bool kNumericField = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
template <>
inline constexpr bool kNumericField<Vec2> = true;
template <>
inline constexpr bool kNumericField<Vec3> = true;
template <class T>
inline constexpr bool kNumericField<std::vector<T>> = kNumericField<T>;

// Maps objects of a copied hierarchy to their copies.
class Remap {
public:
    virtual ~Remap() = default;
    virtual Object* map(ObjectId source) const = 0;  // the copy, or null when outside
};

template <class T, class = void>
struct FieldCodec;  // no codec: the field type cannot be stored in a scene file

template <>
struct FieldCodec<bool> {
    static void read(bool& v, const nlohmann::json& j, FieldContext& ctx) {
        if (!j.is_boolean()) ctx.fail("true or false");
        v = j.get<bool>();
    }
    static void copy(const bool& s, bool& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<int> {
    static void read(int& v, const nlohmann::json& j, FieldContext& ctx) {
        if (j.is_number_integer()) {
            auto x = j.get<std::int64_t>();
            if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
                ctx.fail("a whole number within 32 bits");
            }
            v = static_cast<int>(x);
            return;
        }
        if (j.is_number_unsigned()) ctx.fail("a whole number within 32 bits");
        ctx.fail("a whole number");
    }
    static void copy(const int& s, int& d, const Remap&) { d = s; }
};

namespace detail {
// A JSON number as T, refused when it does not come out finite (too large for T).
template <class T>
T finiteNumber(const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_number()) ctx.fail("a number");
    T v = j.get<T>();
    if (!std::isfinite(v)) ctx.fail("a finite number");
    return v;
}
}  // namespace detail

template <>
struct FieldCodec<float> {
    static void read(float& v, const nlohmann::json& j, FieldContext& ctx) {
        v = detail::finiteNumber<float>(j, ctx);
    }
    static void copy(const float& s, float& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<double> {
    static void read(double& v, const nlohmann::json& j, FieldContext& ctx) {
        v = detail::finiteNumber<double>(j, ctx);
    }
    static void copy(const double& s, double& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static void read(std::string& v, const nlohmann::json& j, FieldContext& ctx) {
        if (!j.is_string()) ctx.fail("a string");
        v = j.get<std::string>();
    }
    static void copy(const std::string& s, std::string& d, const Remap&) { d = s; }
};

namespace detail {
template <int N>
void readFloats(float* out, const nlohmann::json& j, FieldContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) ctx.fail(what);
    for (int i = 0; i < N; ++i) {
        const nlohmann::json& e = j[static_cast<std::size_t>(i)];
        if (!e.is_number()) ctx.fail(what);
        out[i] = e.get<float>();
        if (!std::isfinite(out[i])) {
            FieldLocation at(ctx, std::to_string(i));
            ctx.fail("a finite number");
        }
    }
}
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static void read(Vec2& v, const nlohmann::json& j, FieldContext& ctx) {
        detail::readFloats<2>(&v.x, j, ctx, "[x, y]");
    }
    static void copy(const Vec2& s, Vec2& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<Vec3> {
    static void read(Vec3& v, const nlohmann::json& j, FieldContext& ctx) {
        detail::readFloats<3>(&v.x, j, ctx, "[x, y, z]");
    }
    static void copy(const Vec3& s, Vec3& d, const Remap&) { d = s; }
};

// Colours are [r, g, b] or [r, g, b, a] with components 0-1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void read(Color& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const Color& s, Color& d, const Remap&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(std::vector<T>& v, const nlohmann::json& j, FieldContext& ctx) {
        if (!j.is_array()) ctx.fail("a list");
        v.clear();
        v.resize(j.size());  // sized once: references bind into the elements later
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldLocation at(ctx, std::to_string(i));
            FieldCodec<T>::read(v[i], j[i], ctx);
        }
    }
    static void copy(const std::vector<T>& s, std::vector<T>& d, const Remap& remap) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<T>::copy(s[i], d[i], remap);
    }
};

namespace detail {
std::string readRefPath(const nlohmann::json& j, FieldContext& ctx);  // "" for null
}

// A reference to an object: {"ref": "Path"} or null.
template <>
struct FieldCodec<Handle<GameObject>> {
    static void read(Handle<GameObject>& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const Handle<GameObject>& s, Handle<GameObject>& d, const Remap& remap);
};

std::string componentTypeName(std::type_index type);  // registered name, for messages

// A reference to a component of type C on the object at the path.
template <class C>
struct FieldCodec<Handle<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void read(Handle<C>& v, const nlohmann::json& j, FieldContext& ctx) {
        v.reset();
        std::string path = detail::readRefPath(j, ctx);
        if (path.empty()) return;
        ctx.resolveLater(path, [&v](GameObject* o) -> std::string {
            C* c = o->getComponent<C>();
            if (!c) return "a " + componentTypeName(typeid(C)) + " component on the object";
            v = Handle<C>(c);
            return "";
        });
    }
    static void copy(const Handle<C>& s, Handle<C>& d, const Remap& remap) {
        Object* mapped = remap.map(s.id());
        d = mapped ? Handle<C>(static_cast<C*>(mapped)) : s;
    }
};

// A record (a small value type with its own field list), e.g. a level's settings:
//   struct Lvls { std::string lvlType; static void reflect(RecordBuilder<Lvls>& r); };
template <class R>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& field(std::string name, M R::*member) {
        fields_.push_back(Field{
            std::move(name),
            [member](R& r, const nlohmann::json& j, FieldContext& ctx) { FieldCodec<M>::read(r.*member, j, ctx); },
            [member](const R& s, R& d, const Remap& m) { FieldCodec<M>::copy(s.*member, d.*member, m); }});
        return *this;
    }
    // A field whose numbers must lie within `range`.
    template <class M>
    RecordBuilder& field(std::string name, M R::*member, FieldRange range) {
        static_assert(kNumericField<M>, "a range is for number fields");
        fields_.push_back(Field{
            std::move(name),
            [member, range](R& r, const nlohmann::json& j, FieldContext& ctx) {
                checkFieldRange(j, range, ctx);
                FieldCodec<M>::read(r.*member, j, ctx);
            },
            [member](const R& s, R& d, const Remap& m) { FieldCodec<M>::copy(s.*member, d.*member, m); }});
        return *this;
    }
    struct Field {
        std::string name;
        std::function<void(R&, const nlohmann::json&, FieldContext&)> read;
        std::function<void(const R&, R&, const Remap&)> copy;
    };
    const std::vector<Field>& fields() const { return fields_; }
private:
    std::vector<Field> fields_;
};

template <class R>
concept Record = requires(RecordBuilder<R>& b) { R::reflect(b); };

template <Record R>
struct FieldCodec<R> {
    static const RecordBuilder<R>& table() {
        static const RecordBuilder<R> t = [] {
            RecordBuilder<R> b;
            R::reflect(b);
            return b;
        }();
        return t;
    }
    static void read(R& v, const nlohmann::json& j, FieldContext& ctx) {
        if (!j.is_object()) ctx.fail("an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldLocation at(ctx, it.key());
            const typename RecordBuilder<R>::Field* f = nullptr;
            for (const auto& candidate : table().fields()) {
                if (candidate.name == it.key()) f = &candidate;
            }
            if (!f) ctx.fail(knownFields());
            f->read(v, it.value(), ctx);
        }
    }
    static void copy(const R& s, R& d, const Remap& remap) {
        for (const auto& f : table().fields()) f.copy(s, d, remap);
    }
    static std::string knownFields() {
        std::string names;
        for (const auto& f : table().fields()) names += (names.empty() ? "" : ", ") + f.name;
        return "one of the fields " + names;
    }
};

}  // namespace velmar
