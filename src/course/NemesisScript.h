#pragma once
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Label;
class Picture;
class UiImage;

/// The player's nemesis on the game-over screen: the cause of death that has killed them most
/// often, shown as a picture and a caption. Indices follow the screen's own order of causes:
/// water, bee, chomp, fish, snail, spider, vine.
class NemesisScript : public Behaviour {
public:
    static constexpr int kCauses = 7;

    /// Shows the nemesis's picture.
    Ref<UiImage> polaroid;
    /// The pictures by nemesis index.
    std::vector<const Picture*> killers;

private:
    /// Shows the nemesis's caption.
    Ref<Label> desc;

public:
    /// The death counts by nemesis index, refilled at every showing.
    std::vector<int> deathTypes = std::vector<int>(kCauses, 0);
    /// The nemesis index found by MaxValue.
    int val = 0;

    /// `val` ← the index of the largest count; a tie keeps the lower index.
    void MaxValue();

    /// The caption of a nemesis index; empty outside 0..6.
    static const char* caption(int index);

    void onEnable() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("polaroid", &NemesisScript::polaroid)
            .field("killers", &NemesisScript::killers)
            .field("desc", &NemesisScript::desc)
            .field("deathTypes", &NemesisScript::deathTypes)
            .field("val", &NemesisScript::val);
    }
};

}  // namespace lh
