// ClipLibrary: reading the sound file, synthesising its clips and swapping them in.
#include "platform/audio/clip_library.h"
#include "platform/app/text_file.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/audio/clip_description.h"

namespace velmar {

namespace {

// "line L, column C" of a byte offset, for JSON syntax errors.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
    // The offset is a 1-based byte position, and the clamp covers an error reported past the end
    // of the text.
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g s", s);
    return text;
}

// Every description of the file, checked; throws ClipFormatError.
std::vector<ClipDescription> readDescriptions(const nlohmann::json& doc) {
    if (!doc.is_object() || !doc.contains("clips")) {
        throw ClipFormatError("at /: expected an object with \"clips\"");
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "clips")
            throw ClipFormatError("at /" + it.key() + ": expected only the key clips");
    }
    const nlohmann::json& list = doc["clips"];
    if (!list.is_array()) throw ClipFormatError("at /clips: expected a list of clips");
    std::vector<ClipDescription> out;
    double clipSeconds = 0;
    double renderSeconds = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string where = "/clips/" + std::to_string(i);
        ClipDescription d = readClipDescription(list[i], where);
        bool taken = std::any_of(out.begin(), out.end(),
                                 [&](const ClipDescription& o) { return o.name == d.name; });
        if (taken)
            throw ClipFormatError("at " + where + "/name: expected a name not used before (\"" +
                                  d.name + "\" is)");
        clipSeconds += d.duration;
        renderSeconds += layerSeconds(d);
        if (clipSeconds > kMaxTotalClipSeconds) {
            throw ClipFormatError("at " + where + ": expected clips lasting at most " +
                                  seconds(kMaxTotalClipSeconds) +
                                  " in all (the clips up to this one last " +
                                  seconds(clipSeconds) + ")");
        }
        if (renderSeconds > kMaxTotalLayerSeconds) {
            throw ClipFormatError("at " + where + ": expected layers rendering at most " +
                                  seconds(kMaxTotalLayerSeconds) +
                                  " of sound in all (the clips up to this one render " +
                                  seconds(renderSeconds) + ")");
        }
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace

std::optional<std::string> ClipLibrary::load(const std::filesystem::path& file) {
    std::string reason;
    auto text = readTextFile(file, &reason);
    if (!text) return file.string() + ": cannot be read (" + reason + ")";
    return parse(*text, file.string());
}

std::optional<std::string> ClipLibrary::parse(std::string_view text, std::string_view fileName) {
    std::vector<ClipDescription> descriptions;
    try {
        descriptions = readDescriptions(nlohmann::json::parse(text));
    } catch (const nlohmann::json::parse_error& e) {
        return std::string(fileName) + ": at " + lineAndColumn(text, e.byte) + ": not valid JSON";
    } catch (const nlohmann::json::exception& e) {  // a number too large for any type, and the like
        return std::string(fileName) + ": not valid JSON: " + e.what();
    } catch (const ClipFormatError& e) {
        return std::string(fileName) + ": " + e.what();
    }
    // Everything checked: now the library changes, and nothing below can fail.
    stopPreparation();
    std::vector<std::unique_ptr<AudioClip>> next;
    for (ClipDescription& d : descriptions) {
        auto old = std::find_if(clips_.begin(), clips_.end(),
                                [&](const auto& c) { return c && c->name() == d.name; });
        if (old != clips_.end()) {
            (*old)->replaceDescription(std::move(d));
            next.push_back(std::move(*old));
        } else {
            std::string name = d.name;
            next.push_back(std::make_unique<AudioClip>(std::move(name), std::move(d)));
        }
    }
    clips_ = std::move(next);  // the clips left behind go now
    return std::nullopt;
}

ClipLibrary::~ClipLibrary() {
    stopPreparation();
}

void ClipLibrary::prepareInBackground() {
    stopPreparation();
    std::vector<std::shared_ptr<const ClipSound>> sounds;
    for (const auto& c : clips_) {
        if (!c->rendered()) sounds.push_back(c->sound());
    }
    if (sounds.empty()) return;
    preparing_ = std::jthread([sounds = std::move(sounds)](std::stop_token stop) {
        for (const auto& sound : sounds) {
            if (stop.stop_requested()) return;
            sound->samples();
        }
    });
}

void ClipLibrary::waitForPreparation() {
    if (preparing_.joinable()) preparing_.join();
}

void ClipLibrary::stopPreparation() {
    if (!preparing_.joinable()) return;
    preparing_.request_stop();
    preparing_.join();
}

AudioClip* ClipLibrary::find(std::string_view name) const {
    // A linear search by exact name; a finished parse() leaves no null entries, so none are tested
    // for here.
    for (const auto& c : clips_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

Handle<AudioClip> ClipLibrary::get(std::string_view name) const {
    return Handle<AudioClip>(find(name));
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& c : clips_) out.push_back(c->name());
    return out;
}

void ClipLibrary::clear() {
    stopPreparation();
    clips_.clear();
}

ClipLibrary& audioClips() {
    // Built on the first call and shared by later ones.
    static ClipLibrary library;
    return library;
}

}  // namespace velmar
