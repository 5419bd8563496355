#include "platform/scene/scene_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_registry.h"

namespace velmar {

using nlohmann::json;

namespace {

// ---- small helpers ---------------------------------------------------------------

// The transform's ranges (scene_reader.h). Past them a float has lost the precision a
// pose needs, or the physics has nothing sensible to do.
constexpr float kMaxPosition = 1e6f;   // metres from the parent
constexpr float kMaxRotation = 36000;  // degrees: a hundred turns
constexpr float kMaxScale = 1e5f;
// A scale axis nearer zero than this collapses the object's space (a transform into it
// divides by the scale): no body, collider, joint or car may sit in such a space.
constexpr double kMinVolumeScale = 1e-6;

bool collapses(Vec3 scale) {
    return std::abs(scale.x) < kMinVolumeScale || std::abs(scale.y) < kMinVolumeScale ||
           std::abs(scale.z) < kMinVolumeScale;
}

// Refuses an object with a component that needs a volume (ComponentType::needsVolume)
// in a space collapsed by its own scale or an ancestor's; the message points at the
// scale that collapsed it. `path` is the object's path among the parsed objects.
void checkVolumes(const ParsedObject& o, const ParsedObject* collapsedBy, const std::string& path) {
    if (collapses(o.scale) && o.scaleFile) collapsedBy = &o;
    if (collapsedBy) {
        for (const ParsedComponent& c : o.components) {
            if (!c.type->needsVolume) continue;
            throw SceneError(expectedAt(
                *collapsedBy->scaleFile, collapsedBy->scalePointer,
                "a scale with no axis nearer 0 than " + rangeNumber(kMinVolumeScale) + ": " +
                    quoteText(path) + " has a " + c.type->name + ", which needs a volume"));
        }
    }
    for (const ParsedObject& child : o.children) {
        checkVolumes(child, collapsedBy, path + "/" + child.name);
    }
}

constexpr std::string_view kObjectKeys[] = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
// An instance has no "components" key: the prefab's own components are changed through
// "overrides", and new ones come in "addComponents".
constexpr std::string_view kInstanceKeys[] = {"prefab",    "name",     "tag",          "layer",
                                              "active",    "position", "rotation",     "scale",
                                              "overrides", "children", "addComponents"};
constexpr std::string_view kOverrideKeys[] = {"path",     "active",   "name",  "tag",       "layer",
                                              "position", "rotation", "scale", "components"};
constexpr std::string_view kComponentKeys[] = {"type", "enabled", "fields"};
constexpr std::string_view kOverrideComponentKeys[] = {"type", "index", "enabled", "fields"};

std::string keyList(std::span<const std::string_view> keys) {
    std::string s;
    for (std::string_view k : keys) {
        if (!s.empty()) s += ", ";
        s += '"';
        s += k;
        s += '"';
    }
    return s;
}

std::string join(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

std::string fieldList(const ComponentType& type) {
    std::string s;
    for (const auto& f : type.fields) s += (s.empty() ? "" : ", ") + f.name;
    return s.empty() ? "it has none" : s;
}

// Depth-first search through same-named siblings, as World::find does.
template <class Node, class Children>
bool findIndexPath(const std::vector<Node>& candidates, std::string_view path,
                   std::vector<std::size_t>& out, Children children) {
    // Adds to out the index to take at each level. With two siblings "Body" of which only the
    // second holds "Wheel", "Body/Wheel" first tries 0, takes it back with pop_back, then gives 1
    // and the wheel's index. On failure out is as it was on entry.
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].name != head) continue;
        out.push_back(i);
        if (slash == std::string_view::npos) return true;
        if (findIndexPath(children(candidates[i]), rest, out, children)) return true;
        out.pop_back();
    }
    return false;
}

// The same search over live objects, by their current names; findInView uses the names in the
// prefab file instead.
GameObject* findAmong(const std::vector<GameObject*>& candidates, std::string_view path) {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (GameObject* c : candidates) {
        if (c->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        std::vector<GameObject*> next;
        next.reserve(c->childCount());
        for (std::size_t i = 0; i < c->childCount(); ++i) next.push_back(c->child(i));
        if (GameObject* found = findAmong(next, rest)) return found;
    }
    return nullptr;
}

// The object at `path` below a built prefab instance, named as the prefab's own file
// names its objects: the path is looked up in the parsed prefab, and the same child
// indices are followed in the built tree (objects added by outer files come after).
GameObject* findInView(GameObject* root, const ParsedPrefab* view, std::string_view path,
                       std::vector<std::size_t>& indices) {
    if (!view) return root->find(path);
    indices.clear();  // the caller's, reused from reference to reference
    auto children = [](const ParsedObject& o) -> const std::vector<ParsedObject>& {
        return o.children;
    };
    if (!findIndexPath(view->root.children, path, indices, children)) return nullptr;
    GameObject* g = root;
    for (std::size_t i : indices) {
        g = g ? g->child(i) : nullptr;
    }
    return g;
}

// Points the reference view of every field a prefab's own file wrote at the prefab.
void bindViews(ParsedObject& o, const std::string* file, const ParsedPrefab* view) {
    for (ParsedComponent& c : o.components) {
        for (ParsedField& f : c.fields) {
            // The file is compared by address, as the fields of one parse share one string. Fields
            // copied in from a nested prefab carry another address and keep the view of their own
            // file, while an override written here is bound to this prefab.
            if (f.file.get() == file) f.view = view;
        }
    }
    for (ParsedObject& child : o.children) bindViews(child, file, view);
}

// ---- parsing -----------------------------------------------------------------------

class FileParser {
public:
    // One parser reads one file. prefabFile decides how references are scoped (see scopeFor), and
    // used receives the prefabs the file instantiates, so their owner keeps them alive.
    FileParser(std::string_view fileName, PrefabLoader& prefabs, bool prefabFile, PrefabList& used)
        : file_(std::make_shared<const std::string>(fileName)),
          prefabs_(prefabs),
          prefabFile_(prefabFile),
          used_(used) {}

    const std::shared_ptr<const std::string>& file() const { return file_; }
    std::size_t count() const { return count_; }
    int height() const { return height_; }

    // The position is wherever at_ stands, so a caller enters the key with an At first when the
    // message should name it.
    [[noreturn]] void fail(std::string_view what) const {
        throw SceneError(expectedAt(*file_, at_.text(), what));
    }

    // Enters a key or index for the lifetime of the guard.
    class At {
    public:
        At(FileParser& p, std::string_view key) : p_(p) { p_.at_.push(key); }
        At(FileParser& p, std::size_t index) : p_(p) { p_.at_.push(index); }
        ~At() { p_.at_.pop(); }
        At(const At&) = delete;
        At& operator=(const At&) = delete;

    private:
        FileParser& p_;
    };

    // Exactly one of roots and root is non-null, and that picks scene or prefab. Objects start at
    // depth 1.
    void readDocument(const json& doc, std::string_view topKey, std::vector<ParsedObject>* roots,
                      ParsedObject* root) {
        if (!doc.is_object()) {
            fail(roots ? "a scene: an object {\"objects\": [...]}"
                       : "a prefab: an object {\"root\": {...}}");
        }
        const std::string_view only[] = {topKey};
        checkKeys(doc, only);
        auto it = doc.find(topKey);
        At at(*this, topKey);
        if (roots) {
            if (it == doc.end() || !it->is_array()) fail("a list of objects");
            roots->resize(it->size());
            for (std::size_t i = 0; i < it->size(); ++i) {
                At entry(*this, i);
                readObject((*it)[i], 1, (*roots)[i]);
            }
        } else {
            if (it == doc.end()) fail("the prefab's root object");
            readObject(*it, 1, *root);
        }
    }

private:
    // How many steps up lead from an object to the root of the prefab file being read: 0 for the
    // root at depth 1, 2 for a grandchild at depth 3. In a scene file it is -1, which makes
    // resolveAll search from the scene's roots.
    int scopeFor(int depth) const { return prefabFile_ ? depth - 1 : -1; }

    void checkKeys(const json& j, std::span<const std::string_view> allowed) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // An overlong key is reported at the object that holds it; an unknown key is entered
            // first, so the pointer names it.
            if (key.size() > SceneLimits::kMaxStringBytes) {
                fail("keys of at most " + std::to_string(SceneLimits::kMaxStringBytes) + " bytes");
            }
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                At at(*this, key);
                fail(allowed.size() == 1 ? "only the key " + keyList(allowed)
                                         : "one of the keys " + keyList(allowed));
            }
        }
    }

    void checkString(const std::string& s) {
        if (s.size() > SceneLimits::kMaxStringBytes) {
            fail("a string of at most " + std::to_string(SceneLimits::kMaxStringBytes) + " bytes");
        }
    }

    // Field values are read later by the codecs; their strings meet the cap here.
    void checkStrings(const json& v) {
        // The recursion is bounded, because parseContentJson has already refused documents nested
        // deeper than kMaxJsonDepth.
        if (v.is_string()) {
            checkString(v.get_ref<const std::string&>());
        } else if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                At at(*this, i);
                checkStrings(v[i]);
            }
        } else if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it.key().size() > SceneLimits::kMaxStringBytes) {
                    fail("keys of at most " + std::to_string(SceneLimits::kMaxStringBytes) +
                         " bytes");
                }
                At at(*this, it.key());
                checkStrings(it.value());
            }
        }
    }

    const std::string& readString(const json& j, std::string_view what) {
        if (!j.is_string()) fail(what);
        const std::string& s = j.get_ref<const std::string&>();
        checkString(s);
        return s;
    }

    // Three numbers, each within +-limit (and so finite).
    Vec3 readVec3(const json& j, std::string_view what, float limit) {
        if (!j.is_array() || j.size() != 3) fail(what);
        Vec3 v;
        for (int i = 0; i < 3; ++i) {
            const json& e = j[static_cast<std::size_t>(i)];
            if (!e.is_number()) fail(what);
            float f = e.get<float>();
            if (!std::isfinite(f) || std::abs(f) > limit) {
                At at(*this, static_cast<std::size_t>(i));
                fail("a number from " + rangeNumber(-limit) + " to " + rangeNumber(limit) +
                     ", not " + e.dump());
            }
            v[i] = f;
        }
        return v;
    }

    int readLayer(const json& j) {
        constexpr const char* what = "a layer number 0-31 or a layer name";
        if (j.is_number_integer()) {
            auto n = j.get<std::int64_t>();
            // Integers above the int64 range wrap to negative: 18446744073709551615 becomes -1 and
            // is refused like other negatives.
            if (n < 0 || n >= LayerTable::kCount) fail(what);
            return static_cast<int>(n);
        }
        if (j.is_string()) {
            int n = prefabs_.layers().layerOf(j.get_ref<const std::string&>());
            if (n >= 0) return n;
        }
        fail(what);
    }

    // Called with 1 for a plain object and with the whole objectCount for an instance, before the
    // copy is made. With 99,999 counted, a prefab of two objects is refused. The first test keeps
    // count_ + n from overflowing.
    void countObjects(std::size_t n) {
        if (n > SceneLimits::kMaxObjects || count_ + n > SceneLimits::kMaxObjects) {
            fail("at most " + std::to_string(SceneLimits::kMaxObjects) +
                 " objects in one file, prefab instances included");
        }
        count_ += n;
    }

    // name, tag, layer, active, position, rotation, scale: the keys an object, an
    // instance and an override share.
    void readProperties(const json& j, ParsedObject& o, bool nameRequired) {
        auto name = j.find("name");
        if (name != j.end() || nameRequired) {
            At at(*this, "name");
            constexpr const char* what = "the object's name, a non-empty string";
            if (name == j.end()) fail(what);
            const std::string& s = readString(*name, what);
            if (s.empty()) fail(what);
            o.name = s;
        }
        if (auto it = j.find("tag"); it != j.end()) {
            At at(*this, "tag");
            const std::string& s = readString(*it, "a tag, a non-empty string");
            if (s.empty()) fail("a tag, a non-empty string");
            o.tag = s;
        }
        if (auto it = j.find("layer"); it != j.end()) {
            At at(*this, "layer");
            o.layer = readLayer(*it);
        }
        if (auto it = j.find("active"); it != j.end()) {
            At at(*this, "active");
            if (!it->is_boolean()) fail("true or false");
            o.active = it->get<bool>();
        }
        if (auto it = j.find("position"); it != j.end()) {
            At at(*this, "position");
            o.position = readVec3(*it, "a position [x, y, z] (three numbers)", kMaxPosition);
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            At at(*this, "rotation");
            o.rotation = quatFromEuler(
                readVec3(*it, "a rotation [x, y, z] (Euler angles in degrees)", kMaxRotation));
        }
        if (auto it = j.find("scale"); it != j.end()) {
            At at(*this, "scale");
            o.scale = readVec3(*it, "a scale [x, y, z] (three numbers)", kMaxScale);
            o.scaleFile = file_;
            o.scalePointer = at_.text();
        }
    }

    // Reads one entry of "objects" or "children", or a prefab's root. The depth is tested before
    // going further down, so the recursion through readChildren ends at kMaxObjectDepth.
    void readObject(const json& j, int depth, ParsedObject& out) {
        if (!j.is_object())
            fail("an object {\"name\": ...} or a prefab instance {\"prefab\": ...}");
        if (depth > SceneLimits::kMaxObjectDepth) {
            fail("objects nested at most " + std::to_string(SceneLimits::kMaxObjectDepth) +
                 " levels deep");
        }
        // Must come before checkKeys: kObjectKeys has no "prefab", and an instance allows other
        // keys.
        if (j.contains("prefab")) {
            readInstance(j, depth, out);
            return;
        }
        checkKeys(j, kObjectKeys);
        countObjects(1);
        height_ = std::max(height_, depth);
        readProperties(j, out, true);
        if (auto it = j.find("components"); it != j.end()) {
            At at(*this, "components");
            readComponents(*it, scopeFor(depth), out.components);
        }
        if (auto it = j.find("children"); it != j.end()) {
            At at(*this, "children");
            readChildren(*it, depth + 1, out.children);
        }
    }

    // Appends to out, which for an instance already holds the prefab's children. With two there,
    // first is 2 and a new child goes to index 2, so indices found in the prefab still fit;
    // findInView depends on this.
    void readChildren(const json& j, int depth, std::vector<ParsedObject>& out) {
        if (!j.is_array()) fail("a list of objects");
        std::size_t first = out.size();
        out.resize(first + j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            At at(*this, i);
            readObject(j[i], depth, out[first + i]);
        }
    }

    // Returns the registry's own entry, so types can be compared by address, as readOverride does.
    const ComponentType& readType(const json& j) {
        At at(*this, "type");
        auto it = j.find("type");
        if (it == j.end()) fail("a component type name (a string)");
        const std::string& name = readString(*it, "a component type name (a string)");
        const ComponentType* type = ComponentRegistry::global().find(name);
        if (!type) {
            std::vector<std::string> names = ComponentRegistry::global().names();
            fail("a registered component type, not " + quoteText(name) +
                 " (registered: " + (names.empty() ? std::string("none") : join(names)) + ")");
        }
        return *type;
    }

    void readEnabled(const json& j, ParsedComponent& c) {
        auto it = j.find("enabled");
        if (it == j.end()) return;
        At at(*this, "enabled");
        if (!it->is_boolean()) fail("true or false");
        c.enabled = it->get<bool>();
        // The file and pointer move to this key, so build() reports an "enabled" on a component
        // that is not a Behaviour where it was written, which may be an override.
        c.file = file_;
        c.pointer = at_.raw();
    }

    // Replaces a field already set (by the prefab) or appends it.
    void readFields(const json& j, const ComponentType& type, int scopeUp,
                    std::vector<ParsedField>& fields) {
        auto it = j.find("fields");
        if (it == j.end()) return;
        At at(*this, "fields");
        if (!it->is_object()) fail("an object of field values {\"fieldName\": value}");
        for (auto f = it->begin(); f != it->end(); ++f) {
            if (f.key().size() > SceneLimits::kMaxStringBytes) {
                fail("keys of at most " + std::to_string(SceneLimits::kMaxStringBytes) + " bytes");
            }
            At field(*this, f.key());
            const FieldInfo* info = type.field(f.key());
            if (!info)
                fail("a field of " + type.name + " (" + fieldList(type) + "), not " +
                     quoteText(f.key()));
            checkStrings(f.value());
            // Holds a pointer into the JSON document, not a copy; the documents list of the parsed
            // scene or prefab keeps it valid. The value is read later, in Builder::build.
            ParsedField value{info, &f.value(), file_, at_.raw(), scopeUp};
            auto same = std::find_if(fields.begin(), fields.end(),
                                     [&](const ParsedField& p) { return p.info == info; });
            // The whole entry is replaced, its file and scopeUp included, so a reference written
            // in an override is resolved from the overriding file and not from the prefab. The
            // place in the list stays, so fields are read in the same order.
            if (same != fields.end()) {
                *same = std::move(value);
            } else {
                fields.push_back(std::move(value));
            }
        }
    }

    void readComponents(const json& j, int scopeUp, std::vector<ParsedComponent>& out) {
        if (!j.is_array()) fail("a list of components");
        out.reserve(out.size() + j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            At at(*this, i);
            const json& c = j[i];
            if (!c.is_object()) fail("a component {\"type\": ..., \"fields\": {...}}");
            checkKeys(c, kComponentKeys);
            ParsedComponent& made = out.emplace_back();
            made.type = &readType(c);
            made.file = file_;
            made.pointer = at_.raw();
            readEnabled(c, made);
            readFields(c, *made.type, scopeUp, made.fields);
        }
    }

    void use(const std::shared_ptr<const ParsedPrefab>& prefab) {
        // Two instances of one prefab share the cached pointer, so the list gets it once. It must
        // be kept: the copied fields point into the prefab's documents and view.
        if (std::find(used_.begin(), used_.end(), prefab) == used_.end()) used_.push_back(prefab);
    }

    // The order matters. Limits are tested before the copy, and the instance's own keys then
    // change the copy, not the prefab that other instances share. Overrides come before
    // addComponents, so a component index counts just the components the prefab brought.
    void readInstance(const json& j, int depth, ParsedObject& out) {
        checkKeys(j, kInstanceKeys);
        std::shared_ptr<const ParsedPrefab> prefab;
        std::string prefabName;
        {
            At at(*this, "prefab");
            prefabName = readString(j["prefab"], "a prefab name (a string)");
            if (auto bad = checkContentName(prefabName)) {
                fail("a prefab name inside the prefabs folder, not " + *bad);
            }
            prefab = prefabs_.load(prefabName, *file_, at_.text());
        }
        // The prefab's root takes the place at depth, so one level is shared: at depth 3 a prefab
        // 4 levels high reaches 3 - 1 + 4 = 6.
        if (depth - 1 + prefab->height > SceneLimits::kMaxObjectDepth) {
            fail("objects nested at most " + std::to_string(SceneLimits::kMaxObjectDepth) +
                 " levels deep (prefab " + quoteText(prefabName) + " is " +
                 std::to_string(prefab->height) + " levels deep)");
        }
        countObjects(prefab->objectCount);
        height_ = std::max(height_, depth - 1 + prefab->height);
        out = prefab->root;
        use(prefab);
        readProperties(j, out, false);
        if (auto it = j.find("overrides"); it != j.end()) {
            At at(*this, "overrides");
            if (!it->is_array()) fail("a list of overrides {\"path\": ..., ...}");
            for (std::size_t i = 0; i < it->size(); ++i) {
                At entry(*this, i);
                readOverride((*it)[i], depth, prefabName, *prefab, out);
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            At at(*this, "children");
            readChildren(*it, depth + 1, out.children);
        }
        if (auto it = j.find("addComponents"); it != j.end()) {
            At at(*this, "addComponents");
            readComponents(*it, scopeFor(depth), out.components);
        }
    }

    // Changes one object of the instance's copy. Overrides are applied in list order, so a later
    // one for the same property or field wins.
    void readOverride(const json& e, int depth, const std::string& prefabName,
                      const ParsedPrefab& prefab, ParsedObject& instanceRoot) {
        if (!e.is_object()) fail("an override {\"path\": ..., ...}");
        checkKeys(e, kOverrideKeys);
        ParsedObject* target = &instanceRoot;
        std::string path;
        int targetDepth = depth;
        {
            At at(*this, "path");
            std::string what =
                "the path of an object of prefab " + quoteText(prefabName) + " (\"\" for its root)";
            auto it = e.find("path");
            if (it == e.end()) fail(what);
            path = readString(*it, what);
            if (!path.empty()) {
                // Found among the prefab's own objects, so renaming overrides do not matter.
                std::vector<std::size_t> indices;
                auto children = [](const ParsedObject& o) -> const std::vector<ParsedObject>& {
                    return o.children;
                };
                if (!findIndexPath(prefab.root.children, path, indices, children)) {
                    fail(what + ", not " + quoteText(path));
                }
                // The copy has the prefab's children at the same indices, as the instance's own
                // children are added after the overrides.
                for (std::size_t i : indices) target = &target->children[i];
                // For an instance at depth 2 and path "Body/Wheel", two indices give depth 4; in a
                // prefab file scopeFor then makes that 3 steps up to the root.
                targetDepth += static_cast<int>(indices.size());
            }
        }
        readProperties(e, *target, false);
        auto comps = e.find("components");
        if (comps == e.end()) return;
        At at(*this, "components");
        if (!comps->is_array())
            fail(
                "a list of component overrides {\"type\": ..., \"index\": ..., \"fields\": {...}}");
        for (std::size_t i = 0; i < comps->size(); ++i) {
            At entry(*this, i);
            const json& c = (*comps)[i];
            if (!c.is_object())
                fail("a component override {\"type\": ..., \"index\": ..., \"fields\": {...}}");
            checkKeys(c, kOverrideComponentKeys);
            const ComponentType& type = readType(c);
            std::int64_t index = 0;
            if (auto it = c.find("index"); it != c.end()) {
                At idx(*this, "index");
                if (!it->is_number_integer() || it->get<std::int64_t>() < 0) {
                    fail("which component of that type, 0 for the first");
                }
                index = it->get<std::int64_t>();
            }
            ParsedComponent* found = nullptr;
            std::int64_t seen = 0;
            for (auto& pc : target->components) {
                // Other types do not count, so with components A, B, B index 1 of B is the third
                // entry. When the loop runs out, seen is the number of that type, which the
                // message shows.
                if (pc.type != &type) continue;
                if (seen++ == index) {
                    found = &pc;
                    break;
                }
            }
            if (!found) {
                std::string where = path.empty()
                                        ? "the root of prefab " + quoteText(prefabName)
                                        : quoteText(path) + " of prefab " + quoteText(prefabName);
                fail("a " + type.name + " component number " + std::to_string(index) +
                     " (counting from 0) on " + where + ", which has " + std::to_string(seen));
            }
            readEnabled(c, *found);
            readFields(c, type, scopeFor(targetDepth), found->fields);
        }
    }

    // Shared by the fields and components read here, whose messages need the name after the parser
    // is gone; bindViews also uses its address.
    std::shared_ptr<const std::string> file_;
    PrefabLoader& prefabs_;
    bool prefabFile_;
    PrefabList& used_;
    JsonPointer at_;
    std::size_t count_ = 0;
    int height_ = 0;
};

// ---- building ----------------------------------------------------------------------

class Builder final : public FieldContext {
public:
    // Builds parsed trees into the World and serves as the FieldContext that field reads call back
    // into. Call build() for the roots, then resolveAll(); on an exception call destroyBuilt().
    Builder(World& world, GameObject* parent) : world_(world), parent_(parent) {}

    GameObject* build(const ParsedObject& o, GameObject* parent) {
        GameObject* g = world_.createObject(o.name, parent);
        g->reserve(o.children.size(), o.components.size());
        if (parent == parent_) created_.emplace_back(g);
        g->setTag(o.tag);
        g->setLayer(o.layer);
        g->setActive(o.active);
        g->transform().setLocalPosition(o.position);
        g->transform().setLocalRotation(o.rotation);
        g->transform().setLocalScale(o.scale);
        for (const ParsedComponent& c : o.components) {
            Component* made = g->addComponent(c.type->create());
            if (c.enabled) {
                auto* b = dynamic_cast<Behaviour*>(made);
                if (!b) {
                    throw SceneError(
                        expectedAt(*c.file, c.pointer,
                                   "no \"enabled\" (" + c.type->name + " is not a behaviour)"));
                }
                b->setEnabled(*c.enabled);
            }
            for (const ParsedField& f : c.fields) {
                file_ = f.file.get();
                at_.reset(f.pointer);
                owner_ = g;
                scopeUp_ = f.scopeUp;
                view_ = f.view;
                try {
                    f.info->read(*made, *f.value, *this);
                } catch (const SceneError&) {
                    throw;
                } catch (const std::exception& e) {
                    throw SceneError(*file_ + ": at " + at_.text() + ": " + e.what());
                }
            }
        }
        for (const ParsedObject& child : o.children) build(child, g);
        return g;
    }

    void resolveAll(const std::vector<GameObject*>& sceneRoots) {
        for (Pending& p : pending_) {
            GameObject* target = nullptr;
            if (p.scopeUp < 0) {
                target = findAmong(sceneRoots, p.path);
            } else {
                GameObject* root = p.owner;
                for (int i = 0; i < p.scopeUp && root->parent(); ++i) root = root->parent();
                target = p.path == "." ? root : findInView(root, p.view, p.path, indices_);
            }
            if (!target) {
                throw SceneError(
                    *p.file + ": at " + p.pointer + ": the reference " + quoteText(p.path) +
                    " does not resolve: " +
                    (p.scopeUp < 0
                         ? "no object at that path among the scene's objects"
                         : "no object at that path below the prefab's root (\".\" is the root)"));
            }
            std::string problem = p.bind(target);
            if (!problem.empty())
                throw SceneError(
                    expectedAt(*p.file, p.pointer, problem + " at " + quoteText(p.path)));
        }
        pending_.clear();
    }

    // Destroys everything built so far; no lifecycle ran on it yet.
    void destroyBuilt() {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            if (GameObject* g = it->get()) world_.destroyImmediate(g);
        }
        created_.clear();
        pending_.clear();
    }

    // FieldContext
    [[noreturn]] void fail(const std::string& expected) override {
        throw SceneError(expectedAt(*file_, at_.raw(), expected));
    }
    void resolveLater(std::string path, std::function<std::string(GameObject*)> bind) override {
        // Takes a snapshot, because the members move on to the next field before resolveAll()
        // runs. file_ and view_ are plain pointers, so the parsed tree must outlive the Builder.
        pending_.push_back(
            Pending{std::move(path), std::move(bind), owner_, scopeUp_, view_, file_, at_.text()});
    }
    void push(std::string segment) override { at_.push(segment); }
    void pop() override { at_.pop(); }

private:
    struct Pending {
        std::string path;
        std::function<std::string(GameObject*)> bind;
        GameObject* owner;
        int scopeUp;
        const ParsedPrefab* view;
        const std::string* file;
        std::string pointer;
    };

    World& world_;
    GameObject* parent_;
    std::vector<Handle<GameObject>> created_;
    std::vector<Pending> pending_;
    std::vector<std::size_t> indices_;  // findInView's path, kept for the next reference
    const std::string* file_ = nullptr;
    JsonPointer at_;
    GameObject* owner_ = nullptr;
    int scopeUp_ = -1;
    const ParsedPrefab* view_ = nullptr;
};

// Holds a name on the stack of prefabs being parsed and takes it off again even when the parse
// throws, so a failed prefab is not taken for a cycle later.
class NameGuard {
public:
    NameGuard(std::vector<std::string>& stack, const std::string& name) : stack_(stack) {
        stack_.push_back(name);
    }
    ~NameGuard() { stack_.pop_back(); }
    NameGuard(const NameGuard&) = delete;
    NameGuard& operator=(const NameGuard&) = delete;

private:
    std::vector<std::string>& stack_;
};

}  // namespace

// ---- PrefabLoader ----------------------------------------------------------------

PrefabLoader::PrefabLoader(Source source, LayerTable layers)
    : source_(std::move(source)), layers_(layers) {}

// The folder is copied into the source function, so the loader does not refer to the registry
// afterwards and can move to a worker thread.
PrefabLoader PrefabLoader::fromContent(const SceneRegistry& registry, LayerTable layers) {
    std::filesystem::path dir = registry.prefabDir();
    return PrefabLoader(
        [dir](const std::string& name, std::string& fileName,
              std::string& text) -> std::optional<std::string> {
            std::filesystem::path file = dir / (name + ".json");
            fileName = file.string();
            return readContentFile(file, text);
        },
        layers);
}

// Serves prefabs from memory with the same kind of messages as files: "Crate" is reported as
// prefabs/Crate.json.
PrefabLoader PrefabLoader::fromTexts(std::map<std::string, std::string> texts, LayerTable layers) {
    return PrefabLoader(
        [texts = std::move(texts)](const std::string& name, std::string& fileName,
                                   std::string& text) -> std::optional<std::string> {
            fileName = "prefabs/" + name + ".json";
            auto it = texts.find(name);
            if (it == texts.end()) return fileName + ": cannot be read";
            text = it->second;
            return std::nullopt;
        },
        layers);
}

PrefabLoader PrefabLoader::none(LayerTable layers) {
    return fromTexts({}, layers);
}

// Gives back one shared parsed prefab per name. usedFile and usedPointer say where the name was
// written, for errors about the name itself; errors inside the prefab's file carry that file's own
// name.
std::shared_ptr<const ParsedPrefab> PrefabLoader::load(const std::string& name,
                                                       const std::string& usedFile,
                                                       const std::string& usedPointer) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    if (std::find(inProgress_.begin(), inProgress_.end(), name) != inProgress_.end()) {
        // If S uses A, A uses B and B uses A, the stack is S, A, B and the text becomes "A -> B ->
        // A"; S is not part of the cycle.
        std::string cycle;
        auto first = std::find(inProgress_.begin(), inProgress_.end(), name);
        for (auto it = first; it != inProgress_.end(); ++it) cycle += *it + " -> ";
        cycle += name;
        throw SceneError(expectedAt(
            usedFile, usedPointer, "a prefab that does not contain itself (cycle: " + cycle + ")"));
    }
    std::string fileName;
    std::string text;
    if (auto error = source_(name, fileName, text)) {
        throw SceneError(
            expectedAt(usedFile, usedPointer,
                       "a prefab of the build, not " + quoteText(name) + " (" + *error + ")"));
    }
    // Must be on the stack before parsePrefab, which comes back to load() for nested prefabs.
    NameGuard guard(inProgress_, name);
    auto parsed = parsePrefab(text, fileName, *this);
    // Stored after a full parse, so a failed prefab is read again when it is next asked for.
    cache_[name] = parsed;
    return parsed;
}

// ---- entry points ----------------------------------------------------------------

ParsedScene parseScene(std::string_view text, std::string_view fileName, PrefabLoader& prefabs) {
    ParsedScene scene;
    auto doc = std::make_shared<const json>(parseContentJson(text, fileName));
    scene.documents.push_back(doc);
    FileParser parser(fileName, prefabs, false, scene.prefabs);
    parser.readDocument(*doc, "objects", &scene.roots, nullptr);
    scene.objectCount = parser.count();
    for (const ParsedObject& root : scene.roots) checkVolumes(root, nullptr, root.name);
    return scene;
}

std::shared_ptr<const ParsedPrefab> parsePrefab(std::string_view text, std::string_view fileName,
                                                PrefabLoader& prefabs) {
    auto prefab = std::make_shared<ParsedPrefab>();
    auto doc = std::make_shared<const json>(parseContentJson(text, fileName));
    prefab->documents.push_back(doc);
    FileParser parser(fileName, prefabs, true, prefab->prefabs);
    parser.readDocument(*doc, "root", nullptr, &prefab->root);
    prefab->objectCount = parser.count();
    prefab->height = parser.height();
    checkVolumes(prefab->root, nullptr, prefab->root.name);
    bindViews(prefab->root, parser.file().get(), prefab.get());
    return prefab;
}

// Either the whole scene is built or an exception leaves none of it. The scope holds back awake
// and onEnable until it ends, so fields and references are in place before they run.
std::vector<GameObject*> buildScene(World& world, const ParsedScene& scene) {
    std::vector<GameObject*> roots;
    World::BuildScope scope(world);
    Builder builder(world, nullptr);
    try {
        roots.reserve(scene.roots.size());
        for (const ParsedObject& r : scene.roots) roots.push_back(builder.build(r, nullptr));
        builder.resolveAll(roots);
    } catch (...) {
        builder.destroyBuilt();
        throw;
    }
    // Reached once all references are resolved, so a failed build hands nothing to the scope.
    for (GameObject* r : roots) scope.add(r);
    return roots;
}

// Like buildScene for one root, which may go under an existing parent. created_ then holds just
// that root, so a failure leaves the parent and its other children alone.
GameObject* buildPrefab(World& world, const ParsedPrefab& prefab, GameObject* parent) {
    World::BuildScope scope(world);
    Builder builder(world, parent);
    GameObject* root = nullptr;
    try {
        root = builder.build(prefab.root, parent);
        // Fields from prefab files have scopeUp 0 or more, so this list is not searched for them.
        builder.resolveAll({root});
    } catch (...) {
        builder.destroyBuilt();
        throw;
    }
    scope.add(root);
    return root;
}

}  // namespace velmar
