// Scene and prefab files: reading them (parse, no World needed: the background loader
// does it on a worker thread) and building them into a World (main thread).
//
// ---- The format (docs/scene-files.md says the same with examples) -----------------
//
// A scene file:  {"objects": [OBJECT, ...]}
// A prefab file: {"root": OBJECT}
//
// OBJECT:
//   {"name": "Car",                 required, a string
//    "tag": "Player",               default "Untagged"
//    "layer": 3 | "Vehicles",       0-31 or a name of the world's layer table; default 0
//    "active": true,                default true
//    "position": [x, y, z],         local, default [0, 0, 0]; each within +-1,000,000
//    "rotation": [x, y, z],         local Euler degrees (Z, then X, then Y), default 0;
//                                   each within +-36,000
//    "scale": [x, y, z],            local, default [1, 1, 1]; each within +-100,000, and
//                                   on an object with a body, collider, joint or car (or
//                                   above one) no axis nearer 0 than 0.000001
//    "components": [COMPONENT, ...],
//    "children": [OBJECT, ...]}
// COMPONENT:
//   {"type": "RegisteredName",      a name of ComponentRegistry::global()
//    "enabled": false,              behaviours only, default true
//    "fields": {"speed": 3, ...}}   read by the type's field table (FieldCodec)
//
// A prefab instance, in place of an OBJECT:
//   {"prefab": "cars/Sedan",        content/prefabs/cars/Sedan.json
//    "name"/"tag"/"layer"/"active"/"position"/"rotation"/"scale": replace the root's,
//    "overrides": [{"path": "Body/Door",       below the prefab's root; "" = the root
//                   "active"/"name"/"tag"/"layer"/"position"/"rotation"/"scale": ...,
//                   "components": [{"type": "X", "index": 0, "enabled": b,
//                                   "fields": {...}}]}],  the index-th X of the object
//    "children": [OBJECT, ...],     appended under the instance's root
//    "addComponents": [COMPONENT, ...]}  appended to the instance's root
// A field set by an override replaces the prefab's value of that field.
//
// References {"ref": "A/B/C"} (or null) are resolved once everything is built:
//   - written in a scene file (objects, and an instance's overrides, children and
//     addComponents): a path from the scene's root objects, the first segment being a
//     root's name, searched like World::find among that scene's own objects only;
//   - written in a prefab file: relative to that prefab's root, "." being the root,
//     with the names that file gives its objects (an outer file renaming an object of
//     the instance does not break them).
// Override paths likewise name the prefab's objects as its own file does.
//
// Every key is checked: an unknown key is an error, as is an unknown component type
// or field. Numbers are checked against their ranges (a field's declared FieldRange,
// the ranges above); NaN and infinities are refused everywhere. Errors name the file, the JSON location and what was expected:
//   content/scenes/Menu.json: at /objects/3/layer: expected a layer number 0-31 or a layer name
// JSON syntax errors give the file and line:column. Caps (SceneLimits): 64 MiB a file,
// 256 levels of JSON (64 levels of objects need about 140), 64 levels of objects
// (prefabs included), 64 KiB a string or key, 100,000 objects in a file (prefab
// instances included). Prefab cycles are refused. A file that fails builds nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/layer_table.h"
#include "platform/core/math.h"
#include "platform/scene/scene_json.h"

namespace velmar {

class GameObject;
class SceneRegistry;
class World;

// ---- The parsed form: plain data, prefabs expanded -------------------------------

struct ParsedPrefab;

struct ParsedField {
    const FieldInfo* info = nullptr;        // in the component type's table
    const nlohmann::json* value = nullptr;  // in a document the ParsedScene keeps alive
    std::shared_ptr<const std::string> file;
    std::string pointer;  // JSON location of the value
    // References: written in a scene file, scopeUp is -1 and paths are searched among
    // the scene's roots. Written in a prefab file, scopeUp counts the ancestors from the
    // owner up to that prefab's root, and paths are looked up in `view` (that prefab as
    // its file sees it), so later overrides that rename objects do not break them.
    int scopeUp = -1;
    const ParsedPrefab* view = nullptr;
};

struct ParsedComponent {
    const ComponentType* type = nullptr;
    std::optional<bool> enabled;
    std::shared_ptr<const std::string> file;  // where "enabled" / the component was written
    std::string pointer;
    std::vector<ParsedField> fields;
};

struct ParsedObject {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::shared_ptr<const std::string> scaleFile;  // where the scale was written, if it was
    std::string scalePointer;
    std::vector<ParsedComponent> components;
    std::vector<ParsedObject> children;
};

using JsonDocuments = std::vector<std::shared_ptr<const nlohmann::json>>;

using PrefabList = std::vector<std::shared_ptr<const ParsedPrefab>>;

struct ParsedScene {
    std::vector<ParsedObject> roots;
    std::size_t objectCount = 0;
    JsonDocuments documents;  // the field values point into these
    PrefabList prefabs;       // the prefabs instanced (their fields and views live there)
};

struct ParsedPrefab {
    ParsedObject root;
    std::size_t objectCount = 0;
    int height = 0;  // levels of objects, the root being 1
    JsonDocuments documents;
    PrefabList prefabs;
};

// ---- Prefabs ----------------------------------------------------------------------

// Finds and parses the prefabs a file names, once each per loader, refusing cycles.
// Holds no World: the layer table is a copy taken when the load was asked for.
class PrefabLoader {
public:
    // Reads prefab NAME (already checked by checkContentName): sets fileName (for
    // messages) and text, or returns why it cannot be read.
    using Source = std::function<std::optional<std::string>(
        const std::string& name, std::string& fileName, std::string& text)>;

    explicit PrefabLoader(Source source, LayerTable layers = LayerTable());
    static PrefabLoader fromContent(const SceneRegistry& registry,
                                    LayerTable layers = LayerTable());
    static PrefabLoader fromTexts(std::map<std::string, std::string> texts,
                                  LayerTable layers = LayerTable());
    static PrefabLoader none(LayerTable layers = LayerTable());  // no prefab exists

    const LayerTable& layers() const { return layers_; }

    // The parsed prefab; throws SceneError. `usedAt` is the file and location of the
    // instance, for the message when the prefab is missing or part of a cycle.
    std::shared_ptr<const ParsedPrefab> load(const std::string& name, const std::string& usedFile,
                                             const std::string& usedPointer);

private:
    Source source_;
    LayerTable layers_;
    std::map<std::string, std::shared_ptr<const ParsedPrefab>> cache_;
    std::vector<std::string> inProgress_;
};

// ---- Entry points -----------------------------------------------------------------

// Parse a scene or prefab file. Throw SceneError with the message on a malformed file.
// They read ComponentRegistry::global() (register every type before loading) and no
// World, so they may run on a worker thread.
ParsedScene parseScene(std::string_view text, std::string_view fileName, PrefabLoader& prefabs);
// (A prefab is shared: its fields point back at it as their reference view.)
std::shared_ptr<const ParsedPrefab> parsePrefab(std::string_view text, std::string_view fileName,
                                                PrefabLoader& prefabs);

// Builds parsed objects into the world: creates every object and component, reads the
// fields, resolves every reference, and only then runs awake/onEnable (in a
// World::BuildScope; inside an outer BuildScope they wait for its end; start follows at
// the next frame's flushStarts). On any error (a field value, a reference) everything
// it built is destroyed before any lifecycle call and SceneError is thrown. Returns
// the new roots.
std::vector<GameObject*> buildScene(World& world, const ParsedScene& scene);
// A prefab under `parent` (a root when null), awake before it returns.
GameObject* buildPrefab(World& world, const ParsedPrefab& prefab, GameObject* parent = nullptr);

}  // namespace velmar
