// GlMeshCache: the GPU copies of the meshes a frame draws. Meshes arrive as pointers
// valid only during one submit, tagged with their MeshFilter's version; a car body that
// dents arrives as a new version and is uploaded again. Entries not drawn for a while
// are dropped, so a scene change frees the previous scene's geometry. Two objects
// sharing one mesh under different versions get an entry each rather than reloading
// it back and forth.
//
// A mesh without usable normals (none, or not one per vertex) is drawn flat: its
// triangles are split so each face gets its own normal. Every other mesh is drawn with
// the normals it carries, so shapes built with split faces stay sharp and round ones
// stay smooth.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace velmar {

struct GlMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    Vec3 centre{0};    // of the bounding sphere, local space
    float radius = 0;  // of the bounding sphere
    Vec3 boundsMin{0};  // the box round the vertices, local space
    Vec3 boundsMax{0};
};

class GlMeshCache {
public:
    static constexpr std::uint64_t kKeepFrames = 180;  // unused this long: freed

    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // The GPU copy of `mesh` at `version`, uploaded now if it is new or has changed.
    // Null for a mesh with nothing to draw.
    const GlMesh* get(const Mesh& mesh, std::uint64_t version, std::uint64_t frame);
    void evictUnused(std::uint64_t frame);  // drops entries idle for kKeepFrames
    void clear();

    std::size_t size() const { return entries_.size(); }
    std::uint64_t uploads() const { return uploads_; }  // geometry uploads so far

private:
    struct Key {
        const Mesh* mesh;
        std::uint64_t version;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    // What tells a mesh apart from another later made at the same address.
    struct Fingerprint {
        std::size_t vertices = 0;
        std::size_t indices = 0;
        Vec3 first{0};
        Vec3 last{0};
        friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
    };
    struct Entry {
        GlMesh gl;
        Fingerprint fingerprint;
        std::uint64_t lastUsed = 0;
    };

    static Fingerprint fingerprintOf(const Mesh& mesh);
    void adoptOlderVersion(const Mesh& mesh, std::uint64_t version, std::uint64_t frame,
                           Entry& entry);
    void upload(const Mesh& mesh, Entry& entry);
    static void release(GlMesh& gl);

    std::unordered_map<Key, Entry, KeyHash> entries_;
    // The version last uploaded per mesh: a newer one takes over its buffers when the
    // old one was not drawn this frame (a denting body does not pile up copies).
    std::unordered_map<const Mesh*, std::uint64_t> latest_;
    std::vector<float> scratch_;              // interleaved vertices, reused
    std::vector<std::uint32_t> flatIndices_;  // for meshes drawn flat, reused
    std::uint64_t uploads_ = 0;
};

}  // namespace velmar
