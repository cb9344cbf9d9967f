/*
 * Copies the session's death counters into an indexed list, finds the largest and shows that
 * index's picture and caption. It all runs in onEnable; without a session the screen stays as it
 * was.
 */
#include "course/NemesisScript.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "state/SessionData.h"

namespace lh {

namespace {
struct Cause {
    int SessionData::*counter;
    const char* caption;
};
// The row number is also the index into killers, so rows and pictures must be reordered together.
constexpr Cause kCauseTable[NemesisScript::kCauses] = {
    {&SessionData::deathByWater, "I Can't Swim"},
    {&SessionData::deathByBee, "It stings!"},
    {&SessionData::deathByChomp, "Crazy strong jaw!"},
    {&SessionData::deathByFish, "Slaps hard!"},
    {&SessionData::deathBySnail, "Purple equals poison!"},
    {&SessionData::deathBySpider, "Always in the way!"},
    {&SessionData::deathByVine, "Watching my steps now on!"},
};
}  // namespace

const char* NemesisScript::caption(int index) {
    return index >= 0 && index < kCauses ? kCauseTable[index].caption : "";
}

void NemesisScript::MaxValue() {
    val = 0;
    if (deathTypes.empty()) return;
    int best = deathTypes[0];
    // Over the whole list, as it stands: entries past the seventh take part like the others.
    for (size_t i = 1; i < deathTypes.size(); ++i) {
        // Strictly greater, so counts of 2, 5, 5 give index 1.
        if (deathTypes[i] > best) {
            val = static_cast<int>(i);
            best = deathTypes[i];
        }
    }
}

void NemesisScript::onEnable() {
    SessionData* session = scene().find<SessionData>();
    if (!session) return;
    if (deathTypes.size() < static_cast<size_t>(kCauses)) deathTypes.resize(kCauses, 0);
    for (int i = 0; i < kCauses; ++i)
        deathTypes[i] = session->*kCauseTable[i].counter;
    MaxValue();
    // With no deaths val is 0, which would name water.
    if (session->totalDeaths <= 0) return;
    if (UiImage* image = polaroid.get(); image && val < static_cast<int>(killers.size())) image->picture = killers[val];
    // A deathTypes list longer than the table can give 7 or more; the label then keeps its text.
    if (Label* l = desc.get(); l && val < kCauses) l->setText(caption(val));
}

}  // namespace lh
