/*
 * Holds the registered component types and looks them up by name or C++ type, and their fields and
 * operations by name. ComponentRegistry::add() lets a TypeBuilder fill a ComponentType before
 * insert() takes ownership; afterwards only const access is handed out, so pointers to its fields
 * and controls stay valid. A failed lookup gives null or an empty list.
 */
#include "platform/core/component_registry.h"

#include <algorithm>

namespace velmar {

std::string_view argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::String: return "a string";
        case ArgKind::Int: return "a whole number";
        case ArgKind::Float: return "a number";
        case ArgKind::Bool: return "true or false";
    }
    return "";
}

const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

// Name and kind must both match, with no conversion: an operation registered with Int is not found
// when asked for with Float.
const ControlInfo* ComponentType::control(std::string_view opName, ArgKind arg) const {
    for (const auto& c : controls) {
        if (c.name == opName && c.arg == arg) return &c;
    }
    return nullptr;
}

std::vector<const ControlInfo*> ComponentType::controls_named(std::string_view opName) const {
    std::vector<const ControlInfo*> out;
    for (const auto& c : controls) {
        if (c.name == opName) out.push_back(&c);
    }
    return out;
}

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry r;
    return r;
}

const ComponentType& ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
    // Registering the same type twice (two tests, say) keeps the first.
    if (auto it = byType_.find(type->type); it != byType_.end()) return *it->second;
    // Both maps keep this raw pointer. It stays valid when types_ grows, because only the owning
    // pointers move, not the ComponentType.
    ComponentType* t = type.get();
    types_.push_back(std::move(type));
    byName_[t->name] = t;
    byType_[t->type] = t;
    return *t;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    std::sort(out.begin(), out.end());
    return out;
}

// The fallback still reads well in the reference codec's message: "a registered component on the
// object".
std::string componentTypeName(std::type_index type) {
    const ComponentType* t = ComponentRegistry::global().find(type);
    return t ? t->name : std::string("registered");
}

}  // namespace velmar
