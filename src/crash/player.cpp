// The car behaviour apart from its contacts: set-up, the intro shots, nitro, drag on
// touch release, and the mechanics of a piece coming off the car.
#include "crash/player.h"

#include "crash/game_manager.h"
#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/motion_blur.h"
#include "platform/tween/tweens.h"
#include "platform/vehicle/car_controller.h"
#include "state/global_values.h"

namespace VelmarGame {

using velmar::GameObject;

namespace {

constexpr double kFirstShotAt = 0.5;  // real seconds after start
constexpr double kShotLength = 2.0;   // real seconds each intro shot holds
constexpr float kNosFieldOfView = 80;
constexpr float kNosWidenTime = 0.4f;
constexpr float kDrivingFieldOfView = 60;
constexpr float kNosNarrowTime = 0.2f;
constexpr float kNosSpeed = 50;          // m/s along the car's forward direction
constexpr float kDragOnDemand = 1.5f;    // HandleDrag
constexpr float kDragOnRelease = 0.05f;  // touch released
constexpr float kPiecePush = 3000;       // N for one physics step, sideways: about 4 m/s
constexpr const char* kLooseLayer = "Scattered";  // what has come off: it misses the car
constexpr float kPieceMass = 15;         // kg: a door or a wheel, not a feather
constexpr float kPieceAngularDrag = 1;   // it tumbles to rest instead of spinning on

}  // namespace

void Player::reflect(velmar::TypeBuilder<Player>& t) {
    t.field("nosEffect", &Player::nosEffect);
    t.field("backLightTrails", &Player::backLightTrails);
    t.field("vCams", &Player::vCams);
    t.field("carParts", &Player::carParts);
    t.field("bodyParts", &Player::bodyParts);
    t.field("partCount", &Player::partCount, {0, 10000});
    t.field("isGround", &Player::isGround);
    t.field("lastCrashSound", &Player::lastCrashSound, {0, 1e7});
    t.field("delayCrashSound", &Player::delayCrashSound, {0, 3600});
    t.field("isPlayerCollided", &Player::isPlayerCollided);
    t.field("direction", &Player::direction, {-1, 1});
}

void Player::awake() {
    bodyPartsList = bodyParts;
    _rigidbody = gameObject().getComponent<velmar::Rigidbody>();
    _carController = gameObject().getComponent<velmar::CarController>();
}

void Player::start() {
    _gameManager = GameManager::Instance;
    isGround = false;
    if (vCams) startSequence(HandleVCams());
    carAllAudios = gameObject().findChild("All Audio Sources");
}

GameManager* Player::crashManager() const {
    return isCrashMode(GlobalValues::selectedMode) ? _gameManager.get() : nullptr;
}

// The intro: two shots of the car in real time, then the driving camera takes over.
velmar::Sequence Player::HandleVCams() {
    co_await velmar::waitReal(kFirstShotAt);
    if (GameObject* shots = vCams.get()) {
        if (GameObject* first = shots->child(0)) first->setActive(false);
        if (GameObject* second = shots->child(1)) second->setActive(true);
    }
    co_await velmar::waitReal(kShotLength);
    if (GameObject* shots = vCams.get()) {
        if (GameObject* second = shots->child(1)) second->setActive(false);
    }
    if (GameManager* gm = crashManager()) {
        velmar::Camera* cam = gm->mainCam.get();
        if (GameObject* view = cam ? cam->gameObject().child(0) : nullptr) view->setActive(true);
    }
    co_await velmar::waitReal(kShotLength);
    if (GameManager* gm = crashManager()) gm->StartGame();
}

// ---- nitro and drag -------------------------------------------------------------------

void Player::ApplyNos() {
    if (GameManager* gm = crashManager()) {
        if (velmar::MotionBlur* blur = gm->_motionBlur.get()) blur->setEnabled(true);
        if (velmar::Camera* cam = gm->mainCam.get()) {
            velmar::Handle<Player> self(this);
            velmar::Tweens::of(world()).floatTween(cam, cam->fieldOfView(), kNosFieldOfView,
                                                   kNosWidenTime, [self](float v) {
                                                       if (self) self->ChangeFOV(v);
                                                   });
        }
    }
    if (velmar::Rigidbody* body = _rigidbody.get()) {
        body->setVelocity(transform().forward() * kNosSpeed);
    }
    velmar::setActive(nosEffect, true);
    velmar::setActive(backLightTrails, true);
}

void Player::ResetNos() {
    if (GameManager* gm = crashManager()) {
        if (velmar::MotionBlur* blur = gm->_motionBlur.get()) blur->setEnabled(false);
        if (velmar::Camera* cam = gm->mainCam.get()) {
            velmar::Handle<Player> self(this);
            velmar::Tweens::of(world()).floatTween(cam, cam->fieldOfView(), kDrivingFieldOfView,
                                                   kNosNarrowTime, [self](float v) {
                                                       if (self) self->ChangeFOV(v);
                                                   });
        }
        gm->isApplyingNos = false;
    }
    velmar::setActive(nosEffect, false);
    velmar::setActive(backLightTrails, false);
}

void Player::HandleDrag() {
    if (velmar::Rigidbody* body = _rigidbody.get()) body->setDrag(kDragOnDemand);
}

void Player::ChangeFOV(float value) {
    GameManager* gm = _gameManager.get();
    if (velmar::Camera* cam = gm ? gm->mainCam.get() : nullptr) cam->setFieldOfView(value);
}

// Letting go of the screen ends nitro at once and lets the car roll freely.
void Player::update() {
    if (!velmar::input().pointerUp()) return;
    ResetNos();
    if (velmar::Rigidbody* body = _rigidbody.get()) body->setDrag(kDragOnRelease);
}

// ---- pieces coming off ----------------------------------------------------------------

void Player::DropCarParts(velmar::Handle<GameObject> carPart, float time, bool isTyre) {
    startSequence(DropSequence(carPart, time, isTyre));
}

// Game time: in slow motion the pieces come off slowly too.
velmar::Sequence Player::DropSequence(velmar::Handle<GameObject> carPart, float delay,
                                      bool isTyre) {
    GameObject* part = carPart.get();
    if (!part || !part->parent()) co_return;
    co_await velmar::waitGame(delay);
    part = carPart.get();
    if (!part) co_return;
    AddComponetsToThis(*part, isTyre);
    if (GameObject* inner = part->child(0)) AddComponetsToThis(*inner, isTyre);
}

// Pieces get their collider and body only now, when they come off: until then they are
// plain parts of the car's model and cost physics nothing.
void Player::AddComponetsToThis(GameObject& thisPart, bool isTyre) {
    if (thisPart.getComponent<velmar::MeshCollider>()) return;  // already off
    velmar::Transform& car = transform();
    thisPart.setParent(&gameObject(), true);
    velmar::Quat rotation = car.rotation();
    if (isTyre) {
        velmar::Random& rng = velmar::random();
        float x = static_cast<float>(rng.intInclusive(0, 359));
        float y = static_cast<float>(rng.intInclusive(0, 359));
        float z = static_cast<float>(rng.intInclusive(0, 359));
        rotation = velmar::quatFromEuler({x, y, z});
    }
    thisPart.transform().setPositionAndRotation(car.position(), rotation);
    // It starts inside the car's body: on a layer that does not meet the car, so it
    // falls clear of it instead of being wedged in and shaking the wreck every step.
    if (int layer = world().layers().layerOf(kLooseLayer); layer >= 0) thisPart.setLayer(layer);
    thisPart.addComponent<velmar::MeshCollider>()->setConvex(true);
    auto* body = thisPart.addComponent<velmar::Rigidbody>();
    body->setMass(kPieceMass);
    body->setAngularDrag(kPieceAngularDrag);
    direction = -direction;
    body->addForce({static_cast<float>(direction) * kPiecePush, 0, 0});
    body->setInterpolate(true);
}

}  // namespace VelmarGame
