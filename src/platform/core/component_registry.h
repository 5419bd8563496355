// The component registry: every component type that scene files can name, with its
// factory, its field table (what a scene file may set, and what a copy carries over)
// and its control operations (what a button or an event relay may call by name).
//
// A type describes itself in a static `reflect` function:
//
//   void GameManager::reflect(TypeBuilder<GameManager>& t) {
//       t.field("mainCam", &GameManager::mainCam);
//       t.control("HandleNos", &GameManager::HandleNos);
//   }
//
// and each module registers its types in one function (registry.add<GameManager>(
// "GameManager")). Field values are read from JSON through FieldCodec<T>; references to
// objects and components are paths resolved once the whole scene is built.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_codec.h"

namespace velmar {

// The argument of a control operation: none, or one string, int, float or bool.
enum class ArgKind { None, String, Int, Float, Bool };
std::string_view argKindName(ArgKind kind);

struct ControlArg {
    ArgKind kind = ArgKind::None;
    std::string s;
    int i = 0;
    float f = 0;
    bool b = false;
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, FieldContext&)> read;
    std::function<void(const Component& source, Component& target, const Remap&)> copy;
    std::optional<FieldRange> range;  // the numbers it may hold, when it holds numbers
    bool numeric = false;             // its value is numbers (a number, vector or list)
};

struct ControlInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const ControlArg&)> invoke;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<ControlInfo> controls;
    // Bodies, colliders, joints, the car: a scene file may not collapse their object (or
    // an object above it) with a scale of zero on an axis, where their shapes and the
    // transforms into their space stop meaning anything.
    bool needsVolume = false;

    const FieldInfo* field(std::string_view fieldName) const;
    const ControlInfo* control(std::string_view opName, ArgKind arg) const;
    std::vector<const ControlInfo*> controls_named(std::string_view opName) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    template <class C, class M>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        return add(std::move(name), member, std::nullopt);
    }
    // A number field (a number, a vector or a list of them) whose every number must lie
    // within `range`: a scene file that sets one outside is refused when it is read.
    template <class C, class M>
    TypeBuilder& field(std::string name, M C::*member, FieldRange range) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(kNumericField<M>, "a range is for number fields");
        return add(std::move(name), member, range);
    }

    // A field of a part the component holds by value (state it hands to a helper
    // class), named in the scene file as if it were the component's own.
    template <class C, class P, class M>
    TypeBuilder& field(std::string name, P C::*part, M P::*member) {
        static_assert(std::is_base_of_v<C, T>);
        return addVia<M>(
            std::move(name), [part, member](auto& c) -> auto& { return (c.*part).*member; },
            std::nullopt);
    }

    TypeBuilder& needsVolume() {  // see ComponentType::needsVolume
        type_.needsVolume = true;
        return *this;
    }

    template <class C>
    TypeBuilder& control(std::string name, void (C::*op)()) {
        return add(std::move(name), ArgKind::None,
                   [op](Component& c, const ControlArg&) { (static_cast<T&>(c).*op)(); });
    }
    template <class C>
    TypeBuilder& control(std::string name, void (C::*op)(std::string)) {
        return add(std::move(name), ArgKind::String,
                   [op](Component& c, const ControlArg& a) { (static_cast<T&>(c).*op)(a.s); });
    }
    template <class C>
    TypeBuilder& control(std::string name, void (C::*op)(const std::string&)) {
        return add(std::move(name), ArgKind::String,
                   [op](Component& c, const ControlArg& a) { (static_cast<T&>(c).*op)(a.s); });
    }
    template <class C>
    TypeBuilder& control(std::string name, void (C::*op)(int)) {
        return add(std::move(name), ArgKind::Int,
                   [op](Component& c, const ControlArg& a) { (static_cast<T&>(c).*op)(a.i); });
    }
    template <class C>
    TypeBuilder& control(std::string name, void (C::*op)(float)) {
        return add(std::move(name), ArgKind::Float,
                   [op](Component& c, const ControlArg& a) { (static_cast<T&>(c).*op)(a.f); });
    }
    template <class C>
    TypeBuilder& control(std::string name, void (C::*op)(bool)) {
        return add(std::move(name), ArgKind::Bool,
                   [op](Component& c, const ControlArg& a) { (static_cast<T&>(c).*op)(a.b); });
    }

private:
    template <class C, class M>
    TypeBuilder& add(std::string name, M C::*member, std::optional<FieldRange> range) {
        return addVia<M>(std::move(name), [member](auto& c) -> auto& { return c.*member; }, range);
    }
    // `access` gives the field's storage in a component of type T (const or not).
    template <class M, class Access>
    TypeBuilder& addVia(std::string name, Access access, std::optional<FieldRange> range) {
        FieldInfo info;
        info.name = std::move(name);
        info.range = range;
        info.numeric = kNumericField<M>;
        info.read = [access, range](Component& c, const nlohmann::json& j, FieldContext& ctx) {
            if (range) checkFieldRange(j, *range, ctx);
            FieldCodec<M>::read(access(static_cast<T&>(c)), j, ctx);
        };
        info.copy = [access](const Component& s, Component& d, const Remap& remap) {
            FieldCodec<M>::copy(access(static_cast<const T&>(s)), access(static_cast<T&>(d)), remap);
        };
        type_.fields.push_back(std::move(info));
        return *this;
    }
    TypeBuilder& add(std::string name, ArgKind kind, std::function<void(Component&, const ControlArg&)> fn) {
        type_.controls.push_back(ControlInfo{std::move(name), kind, std::move(fn)});
        return *this;
    }
    ComponentType& type_;
};

template <class T>
concept Reflected = requires(TypeBuilder<T>& b) { T::reflect(b); };

class ComponentRegistry {
public:
    static ComponentRegistry& global();  // the one the game and the scene loader use

    template <class T>
    const ComponentType& add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto type = std::make_unique<ComponentType>();
        type->name = std::move(name);
        type->type = typeid(T);
        type->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        if constexpr (Reflected<T>) {
            TypeBuilder<T> builder(*type);
            T::reflect(builder);
        }
        return insert(std::move(type));
    }

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index type) const;
    std::vector<std::string> names() const;  // sorted, for error messages

private:
    const ComponentType& insert(std::unique_ptr<ComponentType> type);
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

}  // namespace velmar
