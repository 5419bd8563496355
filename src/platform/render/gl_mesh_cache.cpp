// GlMeshCache: interleaved position + normal buffers, one vertex array per mesh.
#include "platform/render/gl_mesh_cache.h"

#include <algorithm>
#include <functional>

namespace velmar {

namespace {

constexpr GLsizei kStride = 6 * sizeof(float);  // position, normal

void putVertex(std::vector<float>& out, Vec3 p, Vec3 n) {
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

}  // namespace

std::size_t GlMeshCache::KeyHash::operator()(const Key& k) const {
    const std::size_t a = std::hash<const void*>()(k.mesh);
    // Mixing shifted copies of the pointer's hash into the version's keeps versions of one mesh,
    // and equal versions of different meshes, from clustering.
    return a ^
           (std::hash<std::uint64_t>()(k.version) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

GlMeshCache::~GlMeshCache() {
    clear();
}

// Cheap enough to run on every get(), as it reads just the counts and the two end vertices. An
// edit that leaves those alone goes unnoticed, so such a change must come with a new version.
GlMeshCache::Fingerprint GlMeshCache::fingerprintOf(const Mesh& mesh) {
    Fingerprint f;
    f.vertices = mesh.vertices.size();
    f.indices = mesh.indices.size();
    if (!mesh.vertices.empty()) {
        f.first = mesh.vertices.front();
        f.last = mesh.vertices.back();
    }
    return f;
}

const GlMesh* GlMeshCache::get(const Mesh& mesh, std::uint64_t version, std::uint64_t frame) {
    if (mesh.indices.size() < 3 || mesh.vertices.empty()) return nullptr;
    auto [it, inserted] = entries_.try_emplace(Key{&mesh, version});
    Entry& entry = it->second;
    // Adoption comes before the upload: upload() refills whatever buffers the entry already holds
    // and creates new ones only when it has none.
    if (inserted) adoptOlderVersion(mesh, version, frame, entry);
    const Fingerprint now = fingerprintOf(mesh);
    if (inserted || entry.fingerprint != now) {
        upload(mesh, entry);
        entry.fingerprint = now;
    }
    entry.lastUsed = frame;
    // An entry whose triangles were all dropped stays cached with a count of 0, so it is not
    // uploaded again on the next call.
    return entry.gl.indexCount > 0 ? &entry.gl : nullptr;
}

void GlMeshCache::adoptOlderVersion(const Mesh& mesh, std::uint64_t version, std::uint64_t frame,
                                    Entry& entry) {
    auto [latest, fresh] = latest_.try_emplace(&mesh, version);
    if (fresh || latest->second == version) return;
    auto older = entries_.find(Key{&mesh, latest->second});
    latest->second = version;
    // An older version already drawn this frame keeps its buffers, because get() has handed out a
    // pointer to them. With version 4 last used in frame 10, a request for version 5 in frame 11
    // takes its buffers over, while one in frame 10 leaves both entries alive.
    if (older == entries_.end() || older->second.lastUsed >= frame) return;
    entry.gl = older->second.gl;  // its buffers are refilled by the upload that follows
    older->second.gl = GlMesh{};
    // Erasing one element leaves references to the others valid, so the caller's entry survives
    // this.
    entries_.erase(older);
}

void GlMeshCache::upload(const Mesh& mesh, Entry& entry) {
    ++uploads_;
    GlMesh& gl = entry.gl;
    if (!gl.vertexArray) {
        glGenVertexArrays(1, &gl.vertexArray);
        glGenBuffers(1, &gl.vertexBuffer);
        glGenBuffers(1, &gl.indexBuffer);
        glBindVertexArray(gl.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    } else {
        glBindVertexArray(gl.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    }

    const std::size_t vertexCount = mesh.vertices.size();
    const bool smooth = mesh.normals.size() == vertexCount;
    scratch_.clear();
    const std::vector<std::uint32_t>* indices = &mesh.indices;
    // Indices past the end of the vertices would read outside the buffer: such
    // triangles are dropped.
    flatIndices_.clear();
    if (smooth) {
        scratch_.reserve(vertexCount * 6);
        for (std::size_t i = 0; i < vertexCount; ++i) {
            putVertex(scratch_, mesh.vertices[i], mesh.normals[i]);
        }
        const bool valid = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                       [&](std::uint32_t i) { return i < vertexCount; });
        if (!valid || mesh.indices.size() % 3 != 0) {
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                const std::uint32_t* tri = &mesh.indices[t];
                if (tri[0] < vertexCount && tri[1] < vertexCount && tri[2] < vertexCount) {
                    flatIndices_.insert(flatIndices_.end(), tri, tri + 3);
                }
            }
            indices = &flatIndices_;
        }
    } else {
        // Flat: three vertices of its own per triangle, with the face normal.
        scratch_.reserve(mesh.indices.size() * 6);
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1],
                                c = mesh.indices[t + 2];
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
            const Vec3 pa = mesh.vertices[a], pb = mesh.vertices[b], pc = mesh.vertices[c];
            Vec3 n = glm::cross(pb - pa, pc - pa);
            const float length = glm::length(n);
            n = length > 0 ? n / length : Vec3(0, 1, 0);
            const auto base = static_cast<std::uint32_t>(scratch_.size() / 6);
            putVertex(scratch_, pa, n);
            putVertex(scratch_, pb, n);
            putVertex(scratch_, pc, n);
            flatIndices_.insert(flatIndices_.end(), {base, base + 1, base + 2});
        }
        indices = &flatIndices_;
    }

    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                 scratch_.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices->size() * sizeof(std::uint32_t)), indices->data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    gl.indexCount = static_cast<GLsizei>(indices->size());

    const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    gl.boundsMin = lo;
    gl.boundsMax = hi;
    gl.centre = (lo + hi) * 0.5f;
    gl.radius = glm::length(hi - lo) * 0.5f;
}

void GlMeshCache::release(GlMesh& gl) {
    if (gl.vertexArray) glDeleteVertexArrays(1, &gl.vertexArray);
    if (gl.vertexBuffer) glDeleteBuffers(1, &gl.vertexBuffer);
    if (gl.indexBuffer) glDeleteBuffers(1, &gl.indexBuffer);
    gl = GlMesh{};
}

void GlMeshCache::evictUnused(std::uint64_t frame) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With 180 frames kept, an entry last used in frame 19 goes in frame 200, and one last
        // used in frame 20 stays until frame 201.
        if (frame > it->second.lastUsed + kKeepFrames) {
            release(it->second.gl);
            auto latest = latest_.find(it->first.mesh);
            // The record is dropped only if it names the evicted version. If a newer version has
            // replaced it, that one still needs the record to pass its buffers on.
            if (latest != latest_.end() && latest->second == it->first.version) {
                latest_.erase(latest);
            }
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlMeshCache::clear() {
    // Entries have no destructor that frees GL objects, so the buffers are released before the map
    // is emptied. The GL context must be current, also when the destructor calls this.
    for (auto& [key, entry] : entries_) release(entry.gl);
    entries_.clear();
    latest_.clear();
}

}  // namespace velmar
