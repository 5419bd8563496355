#include "platform/core/action_list.h"

#include "platform/core/game_object.h"

namespace velmar {

void Action::invoke() const {
    if (!control) {
        setActive(target, arg.b);
        return;
    }
    if (Component* c = component.get()) control->invoke(*c, arg);
}

void ActionList::invoke() const {
    // A copy: a call may change the list's owner (or destroy it).
    std::vector<Action> calls = actions;
    // Each handle is looked up when its turn comes, so an earlier call in the list can leave a
    // later one with nothing to act on.
    for (const Action& a : calls) a.invoke();
}

namespace {

ControlArg readArg(const nlohmann::json& call, FieldContext& ctx) {
    ControlArg arg;
    auto it = call.find("arg");
    // A missing argument is allowed and leaves the default ControlArg, whose kind then takes part
    // in the operation lookup.
    if (it == call.end()) return arg;
    FieldLocation at(ctx, "arg");
    const nlohmann::json& a = *it;
    if (a.is_string()) {
        arg.kind = ArgKind::String;
        arg.s = a.get<std::string>();
    } else if (a.is_boolean()) {
        arg.kind = ArgKind::Bool;
        arg.b = a.get<bool>();
    } else if (a.is_number_integer()) {
        // Read as 64 bits first so that the range can be tested before narrowing to int.
        auto x = a.get<std::int64_t>();
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
            ctx.fail("a whole number within 32 bits");
        }
        arg.kind = ArgKind::Int;
        arg.i = static_cast<int>(x);
        // Both forms are filled in, so read() can later turn the argument into a float by changing
        // only its kind.
        arg.f = static_cast<float>(x);
    } else if (a.is_number()) {
        arg.kind = ArgKind::Float;
        arg.f = a.get<float>();
    } else {
        ctx.fail("a string, a number or true/false");
    }
    return arg;
}

// Lists a type's operations with their argument kinds for the error message about an unknown
// operation.
std::string opList(const ComponentType& type) {
    std::string s;
    for (const auto& c : type.controls) {
        s += (s.empty() ? "" : ", ") + c.name + "(" + std::string(argKindName(c.arg)) + ")";
    }
    return s.empty() ? "none" : s;
}

}  // namespace

// The code after each failed check relies on ctx.fail not returning: the component type, for one,
// is dereferenced straight after its null check.
void FieldCodec<ActionList>::read(ActionList& v, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_array()) ctx.fail("a list of calls {\"target\", \"component\", \"op\", \"arg\"}");
    v.actions.clear();
    v.actions.resize(j.size());  // sized once: references bind into the elements later
    for (std::size_t i = 0; i < j.size(); ++i) {
        FieldLocation at(ctx, std::to_string(i));
        const nlohmann::json& call = j[i];
        if (!call.is_object()) ctx.fail("a call {\"target\", \"component\", \"op\", \"arg\"}");
        // Unknown keys are refused, so a misspelt "arg" is reported rather than read as a call
        // without an argument.
        for (auto it = call.begin(); it != call.end(); ++it) {
            if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg") {
                FieldLocation key(ctx, it.key());
                ctx.fail("one of \"target\", \"component\", \"op\", \"arg\"");
            }
        }
        Action& action = v.actions[i];
        std::string path;
        {
            // Each location object lives in its own block, so the key it adds applies to the
            // checks inside that block only.
            FieldLocation key(ctx, "target");
            if (!call.contains("target") || !call["target"].is_string() || call["target"].get<std::string>().empty()) {
                ctx.fail("the path of the target object");
            }
            path = call["target"].get<std::string>();
        }
        std::string op;
        {
            FieldLocation key(ctx, "op");
            if (!call.contains("op") || !call["op"].is_string()) ctx.fail("an operation name");
            op = call["op"].get<std::string>();
        }
        action.arg = readArg(call, ctx);
        // Without a component the call can only be SetActive, and action.control stays null, which
        // is how invoke() recognises it.
        if (!call.contains("component")) {
            FieldLocation key(ctx, "op");
            if (op != "SetActive") ctx.fail("\"SetActive\" (or a \"component\" whose operation to call)");
            if (action.arg.kind != ArgKind::Bool) {
                FieldLocation argAt(ctx, "arg");
                ctx.fail("true or false for SetActive");
            }
            // The callback holds a reference into v.actions, so the list must not be resized or
            // destroyed before the path is resolved. An empty string reports success.
            ctx.resolveLater(path, [&action](GameObject* o) -> std::string {
                action.target = Handle<GameObject>(o);
                return "";
            });
            continue;
        }
        const ComponentType* type = nullptr;
        {
            FieldLocation key(ctx, "component");
            if (!call["component"].is_string()) ctx.fail("a component type name");
            type = ComponentRegistry::global().find(call["component"].get<std::string>());
            if (!type) ctx.fail("a registered component type");
        }
        {
            FieldLocation key(ctx, "op");
            ArgKind kind = action.arg.kind;
            const ControlInfo* control = type->control(op, kind);
            // The exact kind is tried first, so an operation that takes an int wins over one of
            // the same name taking a float. With only a float version, the argument 3 becomes 3.0
            // by switching its kind; the message below still names the kind that was written.
            if (!control && kind == ArgKind::Int) {  // 3 where a float is wanted
                control = type->control(op, ArgKind::Float);
                if (control) action.arg.kind = ArgKind::Float;
            }
            if (!control) ctx.fail("a control operation of " + type->name + " taking " +
                                   std::string(argKindName(kind)) + " (it has: " + opList(*type) + ")");
            action.control = control;
        }
        // Copied into the callback by value, since these locals are gone by the time it runs.
        std::type_index wanted = type->type;
        std::string typeName = type->name;
        ctx.resolveLater(path, [&action, wanted, typeName](GameObject* o) -> std::string {
            for (const auto& c : o->components()) {
                const Component& component = *c;
                // Compares the exact dynamic type, so a component of a derived type does not
                // match. The first match on the object is taken, and the text returned after the
                // loop says what was expected.
                if (std::type_index(typeid(component)) == wanted) {
                    action.target = Handle<GameObject>(o);
                    action.component = Handle<Component>(c.get());
                    return "";
                }
            }
            return "a " + typeName + " component on the object";
        });
    }
}

// The plain copy comes first and carries over controls and arguments. A handle the remap does not
// know keeps pointing at the original, so a copied object's call to something outside the copied
// set still reaches that same object. The casts rely on the remap returning an object of the same
// kind as the one it was given.
void FieldCodec<ActionList>::copy(const ActionList& s, ActionList& d, const Remap& remap) {
    d = s;
    for (Action& a : d.actions) {
        if (Object* o = remap.map(a.target.id())) a.target = Handle<GameObject>(static_cast<GameObject*>(o));
        if (Object* c = remap.map(a.component.id())) a.component = Handle<Component>(static_cast<Component*>(c));
    }
}

}  // namespace velmar
