// Reading material files (through the same field codecs scene files use, so colours
// are written the same way in both), and the material field of scene files.
#include "platform/render/material_library.h"
#include "platform/app/text_file.h"

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace velmar {

namespace {

using nlohmann::json;

// Thrown by FileContext::fail and caught in MaterialLibrary::parse, which returns its text as the
// error. Being a type of its own keeps these failures apart from the JSON library's exceptions, so
// they go out without the "not valid JSON" prefix.
struct MaterialFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The JSON location of what is being read, for messages like the scene loader's:
//   content/materials.json: at /materials/3/color: expected a colour ...
class FileContext : public FieldContext {
public:
    explicit FileContext(std::string_view fileName) : file_(fileName) {}
    // Has to throw rather than return: the readers below carry on as if the check had passed, and
    // readEntry would go on to use an end iterator. An empty path is written as "/", meaning the
    // root of the file.
    [[noreturn]] void fail(const std::string& expected) override {
        std::string where;
        for (const std::string& s : path_) where += "/" + s;
        throw MaterialFileError(file_ + ": at " + (where.empty() ? "/" : where) + ": expected " +
                                expected);
    }
    // Both arguments are ignored, so a field that asks for a later lookup of a scene object stops
    // the load at its own location.
    void resolveLater(std::string, std::function<std::string(GameObject*)>) override {
        fail("no references in a material file");
    }
    void push(std::string segment) override { path_.push_back(std::move(segment)); }
    void pop() override { path_.pop_back(); }

private:
    std::string file_;
    std::vector<std::string> path_;
};

// The range test is negated so that NaN, for which both comparisons are false, is refused too; 0
// and 1 themselves pass. The value is already stored when the check fails, which does no harm
// because parse drops every desc of a failed file.
void readUnit(float& value, const json& j, FieldContext& ctx) {
    FieldCodec<float>::read(value, j, ctx);
    if (!(value >= 0 && value <= 1)) ctx.fail("a number from 0 to 1");
}

using FieldReader = void (*)(MaterialDesc&, const json&, FieldContext&);

// The keys of one material entry and how each is read.
const std::map<std::string, FieldReader>& fieldReaders() {
    static const std::map<std::string, FieldReader> table = {
        {"name",
         [](MaterialDesc& d, const json& j, FieldContext& ctx) {
             FieldCodec<std::string>::read(d.name, j, ctx);
             if (d.name.empty()) ctx.fail("a material name, a non-empty string");
         }},
        {"color", [](MaterialDesc& d, const json& j,
                     FieldContext& ctx) { FieldCodec<Color>::read(d.color, j, ctx); }},
        {"emission", [](MaterialDesc& d, const json& j,
                        FieldContext& ctx) { FieldCodec<Color>::read(d.emission, j, ctx); }},
        {"metallic",
         [](MaterialDesc& d, const json& j, FieldContext& ctx) { readUnit(d.metallic, j, ctx); }},
        {"roughness",
         [](MaterialDesc& d, const json& j, FieldContext& ctx) { readUnit(d.roughness, j, ctx); }},
        {"pattern",
         [](MaterialDesc& d, const json& j, FieldContext& ctx) {
             std::string name;
             FieldCodec<std::string>::read(name, j, ctx);
             auto pattern = surfacePatternNamed(name);
             if (!pattern) {
                 std::string known;
                 for (std::string_view n : kSurfacePatternNames) {
                     known += (known.empty() ? "" : ", ") + std::string(n);
                 }
                 ctx.fail("a pattern (" + known + "), not " + json(name).dump());
             }
             d.pattern = *pattern;
         }},
        {"patternColor", [](MaterialDesc& d, const json& j,
                            FieldContext& ctx) { FieldCodec<Color>::read(d.patternColor, j, ctx); }},
        {"patternScale",
         [](MaterialDesc& d, const json& j, FieldContext& ctx) {
             FieldCodec<float>::read(d.patternScale, j, ctx);
             if (!(d.patternScale > 0 && d.patternScale <= 1000)) {
                 ctx.fail("a size above 0 and at most 1000 metres");
             }
         }},
        {"bump", [](MaterialDesc& d, const json& j, FieldContext& ctx) { readUnit(d.bump, j, ctx); }},
        {"minPixels",
         [](MaterialDesc& d, const json& j, FieldContext& ctx) {
             FieldCodec<float>::read(d.minPixels, j, ctx);
             if (!(d.minPixels >= 0 && d.minPixels <= 16)) ctx.fail("a number of pixels from 0 to 16");
         }},
    };
    return table;
}

MaterialDesc readEntry(const json& j, FieldContext& ctx) {
    constexpr const char* what = "a material {\"name\": ..., \"color\": ..., ...}";
    if (!j.is_object()) ctx.fail(what);
    for (const char* required : {"name", "color"}) {
        if (!j.contains(required)) ctx.fail(std::string(what) + " with a \"" + required + "\"");
    }
    MaterialDesc desc;
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(ctx, it.key());
        auto reader = fieldReaders().find(it.key());
        if (reader == fieldReaders().end()) {
            std::string keys;
            for (const auto& [key, read] : fieldReaders()) keys += (keys.empty() ? "" : ", ") + key;
            ctx.fail("one of the keys " + keys);
        }
        reader->second(desc, it.value(), ctx);
    }
    return desc;
}

std::vector<MaterialDesc> readFile(const json& root, FieldContext& ctx) {
    constexpr const char* what = "an object {\"materials\": [...]}";
    if (!root.is_object() || !root.contains("materials")) ctx.fail(what);
    // "materials" is known to be present here, so any other size means there are extra keys. The
    // loop finds one to put in the path: {"materials": [], "version": 1} fails at /version.
    if (root.size() != 1) {
        for (auto it = root.begin(); it != root.end(); ++it) {
            FieldLocation at(ctx, it.key());
            if (it.key() != "materials") ctx.fail("only the key \"materials\"");
        }
    }
    FieldLocation at(ctx, "materials");
    const json& list = root["materials"];
    if (!list.is_array()) ctx.fail("a list of materials");
    std::vector<MaterialDesc> out;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        FieldLocation entry(ctx, std::to_string(i));
        out.push_back(readEntry(list[i], ctx));
        // insert gives false when the name is already in the set. A second "CarRed" at index 4 is
        // then reported at /materials/4/name.
        if (!seen.insert(out.back().name).second) {
            FieldLocation name(ctx, "name");
            ctx.fail("a name not used by an earlier material, not " + json(out.back().name).dump() +
                     " again");
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> MaterialLibrary::loadFile(const std::filesystem::path& file) {
    std::string reason;
    auto text = readTextFile(file, &reason);
    if (!text) return file.string() + ": cannot be read (" + reason + "; expected the material file)";
    return parse(*text, file.string());
}

std::optional<std::string> MaterialLibrary::parse(std::string_view text,
                                                  std::string_view fileName) {
    // Declared outside the try because the entries are installed after it, once nothing in the
    // file can fail any more.
    std::vector<MaterialDesc> descs;
    try {
        json root = json::parse(text.begin(), text.end());
        FileContext ctx(fileName);
        descs = readFile(root, ctx);
    } catch (const json::parse_error& e) {
        return std::string(fileName) + ": not valid JSON: " + e.what();
    } catch (const json::exception& e) {  // a number too large for any type, and the like
        return std::string(fileName) + ": not valid JSON: " + e.what();
    } catch (const MaterialFileError& e) {
        return std::string(e.what());
    }
    // The whole file was good: only now does anything change.
    std::map<std::string, Entry, std::less<>> next;
    // Names are unique here because readFile refuses repeats. That matters: moving a Material out
    // leaves a null pointer in entries_, and a second entry of the same name would call assign
    // through it.
    for (MaterialDesc& desc : descs) {
        auto old = entries_.find(desc.name);
        std::unique_ptr<Material> material;
        if (old != entries_.end()) {
            material = std::move(old->second.material);
            material->assign(desc);
        } else {
            material = std::make_unique<Material>(desc);
        }
        // The key is copied first because desc, with its name, is moved into the Entry in the same
        // call.
        std::string name = desc.name;
        next.emplace(std::move(name), Entry{std::move(material), std::move(desc)});
    }
    // Replacing the map destroys the Materials that were not moved into next, those whose names
    // are gone from the file.
    entries_ = std::move(next);
    return std::nullopt;
}

// The map's std::less<> comparator allows the lookup by string_view without building a string. The
// library keeps ownership of the result.
Material* MaterialLibrary::get(std::string_view name) const {
    auto it = entries_.find(name);
    return it != entries_.end() ? it->second.material.get() : nullptr;
}

std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

// Assigns into the existing Materials, so pointers and handles to them stay good.
void MaterialLibrary::resetToLoaded() {
    for (auto& [name, entry] : entries_) entry.material->assign(entry.loaded);
}

MaterialLibrary& materials() {
    // Never destroyed: materials are Objects, and the object table they leave on
    // destruction may already be gone at exit.
    static MaterialLibrary* library = new MaterialLibrary();
    return *library;
}

void FieldCodec<Handle<Material>>::read(Handle<Material>& v, const nlohmann::json& j,
                                        FieldContext& ctx) {
    // Cleared first, so null in the file, or a failure below, leaves the handle empty instead of
    // keeping its earlier material.
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("a material name (a string) or null");
    const std::string& name = j.get_ref<const std::string&>();
    Material* material = materials().get(name);
    if (!material) {
        std::string known;
        for (const std::string& n : materials().names()) known += (known.empty() ? "" : ", ") + n;
        ctx.fail("a material of the material file, not " + json(name).dump() +
                 (known.empty() ? " (no materials are loaded)" : " (known: " + known + ")"));
    }
    v = Handle<Material>(material);
}

}  // namespace velmar
