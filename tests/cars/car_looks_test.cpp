// The shipped cars (content/prefabs/cars), built as a scene builds them: each has a
// side view of its own, each piece sits on the part of the body it was cut from, and
// the body they dent has vertices wherever a hit can land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "crash/crash_components.h"
#include "crash/player.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_reader.h"
#include "platform/scene/scene_registry.h"
#include "platform/vehicle/body_dent.h"
#include "platform/vehicle/car_controller.h"

namespace velmar {
namespace {

const char* const kCars[] = {"Coupe", "Pickup", "Muscle", "Van"};

class CarLooks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(materials().loadFile(std::string(VELMAR_CONTENT_DIR) + "/materials.json"),
                  std::nullopt);
        ASSERT_EQ(audioClips().load(std::string(VELMAR_CONTENT_DIR) + "/sounds.json"), std::nullopt);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
    }
    void SetUp() override {
        ASSERT_EQ(registry_.load(), std::nullopt);
        ASSERT_EQ(world_.layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json"),
                  std::nullopt);
    }

    // The car's prefab built at the origin, inactive so nothing runs on it.
    GameObject* build(const std::string& car) {
        PrefabLoader loader = PrefabLoader::fromContent(registry_, world_.layers());
        auto prefab = loader.load("cars/" + car, "the test", "");
        GameObject* root = buildPrefab(world_, *prefab);
        root->setActive(false);
        root->transform().setPosition(Vec3(0));
        return root;
    }

    SceneRegistry registry_{VELMAR_CONTENT_DIR};
    World world_;
};

void collect(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), out);
}

std::vector<GameObject*> everything(GameObject& root) {
    std::vector<GameObject*> out;
    collect(root, out);
    return out;
}

// The area, in square metres, of the car's outline seen from the side: every drawn mesh
// projected onto the (z, y) plane and filled into centimetre cells.
double sideArea(GameObject& car) {
    constexpr float kCell = 0.01f, kMinZ = -4, kMinY = -1.5f;
    constexpr int kCols = 800, kRows = 400;
    std::vector<char> filled(kCols * kRows, 0);
    for (GameObject* o : everything(car)) {
        if (!o->activeSelf() || !o->getComponent<MeshRenderer>()) continue;
        const MeshFilter* filter = o->getComponent<MeshFilter>();
        if (!filter) continue;
        const Mesh& mesh = filter->mesh();
        const Mat4 world = o->transform().localToWorldMatrix();
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            Vec2 p[3];
            for (int k = 0; k < 3; ++k) {
                const Vec3 w = Vec3(world * Vec4(mesh.vertices[mesh.indices[t + k]], 1));
                p[k] = {(w.z - kMinZ) / kCell, (w.y - kMinY) / kCell};
            }
            const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) -
                               (p[1].y - p[0].y) * (p[2].x - p[0].x);
            if (std::abs(area) < 1e-6f) continue;
            const int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
            const int x1 = std::min(kCols - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
            const int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
            const int y1 = std::min(kRows - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const Vec2 c(float(x) + 0.5f, float(y) + 0.5f);
                    bool inside = true;
                    for (int k = 0; k < 3 && inside; ++k) {
                        const Vec2 a = p[k], b = p[(k + 1) % 3];
                        const float e = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                        inside = e * area >= 0;
                    }
                    if (inside) filled[std::size_t(y * kCols + x)] = 1;
                }
            }
        }
    }
    return double(std::count(filled.begin(), filled.end(), 1)) * kCell * kCell;
}

TEST_F(CarLooks, EachCarHasASideViewOfItsOwn) {
    std::vector<double> areas;
    for (const char* car : kCars) {
        areas.push_back(sideArea(*build(car)));
        EXPECT_GT(areas.back(), 2.0) << car << " draws a car-sized outline";
    }
    for (std::size_t a = 0; a < areas.size(); ++a) {
        for (std::size_t b = a + 1; b < areas.size(); ++b) {
            const double difference = std::abs(areas[a] - areas[b]) / std::max(areas[a], areas[b]);
            EXPECT_GE(difference, 0.15) << kCars[a] << " " << areas[a] << " m2 against " << kCars[b]
                                        << " " << areas[b] << " m2";
        }
    }
}

TEST_F(CarLooks, EveryPieceSitsOnThePartOfTheBodyItWasCutFrom) {
    for (const char* car : kCars) {
        SCOPED_TRACE(car);
        GameObject* root = build(car);
        int pieces = 0;
        for (GameObject* o : everything(*root)) {
            const MeshFilter* filter = o->getComponent<MeshFilter>();
            if (!filter || !filter->source()) continue;
            ++pieces;
            EXPECT_FALSE(filter->mesh().indices.empty()) << o->path() << " shows " << filter->part();
            const Vec3 anchor = filter->source()->partAnchor(filter->part());
            const Vec3 at = filter->source()->transform().inverseTransformPoint(o->transform().position());
            EXPECT_LT(glm::distance(at, anchor), 1e-3f)
                << o->path() << " should sit at [" << anchor.x << ", " << anchor.y << ", " << anchor.z
                << "] of the car";
        }
        EXPECT_GE(pieces, 12);
        // What comes off the car is a piece of it, not an empty object.
        auto* player = root->getComponent<VelmarGame::Player>();
        ASSERT_NE(player, nullptr);
        for (const auto& part : player->carParts) {
            const MeshFilter* filter = part->getComponent<MeshFilter>();
            if (!filter && part->childCount() > 0) filter = part->child(0)->getComponent<MeshFilter>();
            ASSERT_NE(filter, nullptr) << part->path();
            EXPECT_FALSE(filter->mesh().indices.empty()) << part->path();
        }
        for (const auto& panel : player->bodyParts) {
            ASSERT_GT(panel->childCount(), 0u) << panel->path();
            const MeshFilter* filter = panel->child(0)->getComponent<MeshFilter>();
            ASSERT_NE(filter, nullptr) << panel->path();
            EXPECT_FALSE(filter->mesh().indices.empty()) << panel->path();
        }
    }
}

TEST_F(CarLooks, TheBodyDentsWhereverAHitLands) {
    for (const char* car : kCars) {
        SCOPED_TRACE(car);
        GameObject* root = build(car);
        auto* controller = root->getComponent<CarController>();
        ASSERT_NE(controller, nullptr);
        MeshFilter* body = controller->body.get();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->part(), "body");
        EXPECT_EQ(&body->gameObject(), root->find("Body"));
        EXPECT_LT(glm::length(body->transform().localPosition()), 1e-6f) << "the body sits at the root";
        const Mesh original = body->mesh();
        // The outermost points of the body each way: nose, tail, both flanks, roof.
        const Vec3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
        for (const Vec3& d : directions) {
            Vec3 point = original.vertices.front();
            for (const Vec3& v : original.vertices) {
                if (glm::dot(v, d) > glm::dot(point, d)) point = v;
            }
            Mesh mesh = original;
            Random rng(3);
            DentImpact impact{point, d, 20, 0};
            const int moved = dentMesh(mesh, impact, controller->dent, rng);
            EXPECT_GE(moved, 12) << "a hit from [" << d.x << ", " << d.y << ", " << d.z << "]";
        }
    }
}

}  // namespace
}  // namespace velmar
