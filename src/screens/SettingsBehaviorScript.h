#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Picture;
class UiImage;

/// The settings panel on the play screen and its three switches: sound effects and music, kept
/// in the settings store, and FLIP, which mirrors the play field (and the pointer with it) for
/// this run only. It also sets the game's frame pacing, and every frame it forbids the launch
/// while a page or pop-up is open over the play field.
///
/// Sound effects are the master switch: with them off nothing sounds, the theme included, and
/// switching them on again brings the theme back if the music is on.
class SettingsBehaviorScript : public Behaviour {
private:
    bool isMenuOn = false;

public:
    EntityRef settings;
    Ref<UiImage> sfxImg;
    Ref<UiImage> musicImg;
    const Picture* sfxOn = nullptr;
    const Picture* sfxOff = nullptr;
    const Picture* musicOn = nullptr;
    const Picture* musicOff = nullptr;
    EntityRef statsPage;
    EntityRef challengePage;
    EntityRef aimAssistPage;
    EntityRef tutorialAssist;
    EntityRef halloweenPopUp;

    static constexpr int kTargetFrameRate = 60;

    void OpenClose();
    void SFXToggle();
    void MUSICToggle();
    void FLIPToggle();

    bool menuOn() const { return isMenuOn; }
    /// No page or pop-up that forbids the launch is open: the named ones, or any OverlayPage
    /// that locks.
    bool isMovementAllowed() const;

    void awake() override;
    void start() override;
    void update() override;

private:
    void showSwitches();
    /// Mirrors the camera's picture and pointer mapping left to right; twice restores both.
    void mirrorView();
    void click();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("settings", &SettingsBehaviorScript::settings)
            .field("sfxImg", &SettingsBehaviorScript::sfxImg)
            .field("musicImg", &SettingsBehaviorScript::musicImg)
            .field("sfxOn", &SettingsBehaviorScript::sfxOn)
            .field("sfxOff", &SettingsBehaviorScript::sfxOff)
            .field("musicOn", &SettingsBehaviorScript::musicOn)
            .field("musicOff", &SettingsBehaviorScript::musicOff)
            .field("statsPage", &SettingsBehaviorScript::statsPage)
            .field("challengePage", &SettingsBehaviorScript::challengePage)
            .field("aimAssistPage", &SettingsBehaviorScript::aimAssistPage)
            .field("tutorialAssist", &SettingsBehaviorScript::tutorialAssist)
            .field("halloweenPopUp", &SettingsBehaviorScript::halloweenPopUp);
    }
};

}  // namespace lh
