#include "screens/SettingsBehaviorScript.h"

#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/storage/SettingsStore.h"
#include "platform/time/FrameTime.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UiImage.h"
#include "screens/OverlayPage.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

namespace {

constexpr const char* kSfxKey = "isSFX";
constexpr const char* kMusicKey = "isMUSIC";
constexpr int kOn = 0;
constexpr int kOff = 1;

// The panel pops open from a little smaller than its size, quickly enough not to keep a
// finger waiting.
constexpr float kPopFrom = 0.85f;
constexpr float kPopSeconds = 0.2f;

bool activeInHierarchy(const EntityRef& e) {
    const Entity* p = e.get();
    return p && p->activeInHierarchy();
}

bool sameMatrix(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m[i][j] != b.m[i][j]) return false;
    return true;
}

void showPicture(const Ref<UiImage>& image, const Picture* picture) {
    if (UiImage* i = image.get(); i && picture) i->picture = picture;
}

}  // namespace

void SettingsBehaviorScript::awake() {
    // Frames are paced by the game's own clock, not the display's refresh: the same 60 frames a
    // second on every screen.
    if (FrameTime* t = services().time) {
        t->vSync = false;
        t->targetFrameRate = kTargetFrameRate;
    }
}

void SettingsBehaviorScript::start() {
    // A run that starts mirrored shows the mirrored view and keeps the flag set, so the next
    // press of FLIP turns both back together.
    if (auto* session = scene().find<SessionData>(); session && session->flipGame) mirrorView();
    showSwitches();
}

void SettingsBehaviorScript::showSwitches() {
    // The icons tell what is stored, from the first frame on.
    const SettingsStore* store = services().settings;
    if (!store) return;
    const int sfx = store->getInt(kSfxKey, kOn);
    const int music = store->getInt(kMusicKey, kOn);
    if (sfx == kOn || sfx == kOff) showPicture(sfxImg, sfx == kOn ? sfxOn : sfxOff);
    if (music == kOn || music == kOff) showPicture(musicImg, music == kOn ? musicOn : musicOff);
}

bool SettingsBehaviorScript::isMovementAllowed() const {
    for (const EntityRef* page : {&statsPage, &challengePage, &aimAssistPage, &tutorialAssist, &halloweenPopUp})
        if (activeInHierarchy(*page)) return false;
    return !launchLocked(scene());
}

void SettingsBehaviorScript::update() {
    if (services().input && services().input->keyWentDown(Key::Escape)) closeTopOverlay(scene());
    if (Entity* panel = settings.get(); panel && panel->activeSelf() != isMenuOn) panel->setActive(isMenuOn);
    if (auto* player = scene().find<PlayerScript>()) player->isMovementAllowed = isMovementAllowed();
}

void SettingsBehaviorScript::click() {
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch("Button", AudioManager::kVariedPitchMin, AudioManager::kVariedPitchMax);
}

void SettingsBehaviorScript::OpenClose() {
    click();
    isMenuOn = !isMenuOn;
    Entity* panel = settings.get();
    if (!panel) return;
    panel->setActive(isMenuOn);
    if (TweenManager* tweens = services().tweens; tweens && isMenuOn) {
        tweens->kill(*panel);
        panel->setLocalScale({kPopFrom, kPopFrom, 1});
        tweens->scale(*panel, 1.0f, kPopSeconds).ease(Ease::OutBack);
    }
}

void SettingsBehaviorScript::SFXToggle() {
    SettingsStore* store = services().settings;
    if (!store) return;
    const int was = store->getInt(kSfxKey, kOn);
    debugLog::line("Toggled SFX");
    auto* audio = scene().find<AudioManager>();
    if (was == kOff) {
        store->setInt(kSfxKey, kOn);
        showPicture(sfxImg, sfxOn);
        click();
        if (audio && store->getInt(kMusicKey, kOn) == kOn) audio->Play("Theme");
    } else if (was == kOn) {
        click();
        store->setInt(kSfxKey, kOff);
        showPicture(sfxImg, sfxOff);
        // Off means silence: the theme goes too, and comes back with the sound.
        if (audio) audio->Stop("Theme");
    }
}

void SettingsBehaviorScript::MUSICToggle() {
    SettingsStore* store = services().settings;
    if (!store) return;
    const int was = store->getInt(kMusicKey, kOn);
    debugLog::line("Toggled MUSIC");
    click();
    auto* audio = scene().find<AudioManager>();
    if (was == kOff) {
        store->setInt(kMusicKey, kOn);
        if (audio) audio->Play("Theme");
        showPicture(musicImg, musicOn);
    } else if (was == kOn) {
        store->setInt(kMusicKey, kOff);
        if (audio) audio->Stop("Theme");
        showPicture(musicImg, musicOff);
    }
}

void SettingsBehaviorScript::FLIPToggle() {
    click();
    if (auto* session = scene().find<SessionData>()) session->flipGame = !session->flipGame;
    mirrorView();
}

void SettingsBehaviorScript::mirrorView() {
    auto* cam = scene().find<Camera>();
    if (!cam) return;
    const Mat4 mirrored = cam->projection() * Mat4::scale(-1, 1, 1);
    // Back to the plain view, the camera follows the screen's proportions again.
    cam->resetProjection();
    if (!sameMatrix(cam->projection(), mirrored)) cam->setProjection(mirrored);
}

}  // namespace lh
