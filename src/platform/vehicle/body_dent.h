// Body dents: how a crash pushes the panels of a car body in. A pure function on a Mesh
// so the shape of a dent can be tuned and checked without physics; CarController feeds
// it the contacts the physics reports.
//
// A hit moves the vertices near the contact point inward by an amount that grows with
// the impact speed and falls off smoothly with distance; a harder hit also reaches
// further (from `radius` at the slowest hit that marks, growing by `radiusPerSpeed` per
// m/s up to `maxRadius`), so a crash caves in a panel where a bump leaves a dimple.
// The skin around the dent buckles (`buckle`): panels that run along the push (the
// bonnet and wings behind a crushed nose) are squeezed into smooth ridges that stand
// out from the body, one every `buckleLength` along the push, each as high as that
// share of the travel there. A push only slides such a panel within its own plane, so
// without the ridges a head-on crash seen from behind or above would show no mark but
// a shorter car. A small random scatter so dents look crumpled rather than stamped.
// Vertices that share a position (the split corners of a flat-shaded box) move
// together, so seams never open.
#pragma once

#include <optional>

#include "platform/app/random.h"
#include "platform/core/field_codec.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace velmar {

struct DentSettings {
    float radius = 0.6f;          // reach of one dent around the contact, mesh units (m)
    float radiusPerSpeed = 0;     // more reach per m/s of impact speed above the threshold, m
    float maxRadius = 0;          // the furthest reach of one hit, m (below radius: radius)
    float depthPerSpeed = 0.01f;  // inward travel per m/s of impact speed above the threshold, m
    float maxDepth = 0.25f;       // deepest push of one impact at its centre, m
    float minImpactSpeed = 2.0f;  // impacts slower than this (m/s) leave no mark
    float scatter = 0.002f;       // random scatter per unit of deformationRandomness, m
    float buckle = 0;             // ridge height around the dent, as a share of the travel there
    float buckleLength = 0.4f;    // from ridge to ridge along the push, m
    static void reflect(RecordBuilder<DentSettings>& r);  // the prefab's "dent" record
};

struct DentImpact {
    Vec3 point{0};         // contact point, in the mesh's local space
    Vec3 normal{0, 1, 0};  // contact normal in local space; either sign, see dentMesh
    float speed = 0;       // speed of approach, m/s
    float randomness = 0;  // the car's deformationRandomness at the time of the hit
    // The middle of the body the mesh is part of, in its space (a panel's pushes go
    // towards the car's middle); none: the middle of the mesh's own bounds.
    std::optional<Vec3> centre;
};

// Dents `mesh` in place and returns how many vertices moved (0: nothing to redraw).
// The push goes along the normal, turned to point into the body (towards its centre:
// the impact's, or the middle of the mesh's bounds) whichever way the caller's normal
// faced. No vertex is moved past halfway to the plane through that centre in one hit, so however many hits land the
// body never turns inside out; scatter never exceeds a vertex's own inward travel, so a
// dent stays a dent; a ridge only ever stands out from the line of the push through the
// centre, by no more than `buckle` times the travel. Draws from `rng` once per moved position, in vertex order, so the
// same seed dents the same way. Normals are recalculated when anything moved.
int dentMesh(Mesh& mesh, const DentImpact& impact, const DentSettings& settings, Random& rng);

}  // namespace velmar
