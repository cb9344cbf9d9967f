/*
 * Turns a record's unlock flags into a table indexed by skin number.
 */
#include "screens/SkinTables.h"

#include "state/SaveObject.h"

namespace lh {

Availability unlockedFrogs(const SaveObject* record) {
    const SaveObject fresh;
    const SaveObject& r = record ? *record : fresh;
    // Starts all false, so 9 and 14, which are not assigned below, stay unavailable.
    Availability a{};
    a[0] = true;
    a[1] = r.unlockBlue;
    a[2] = r.unlockRed;
    a[3] = r.unlockBoot;
    a[4] = r.unlockChocolate;
    a[5] = r.unlockKing;
    a[6] = r.unlockSkeleton;
    a[7] = r.unlockMedal;
    a[8] = r.unlockGolden;
    a[10] = true;
    a[11] = true;
    a[12] = r.unlockHalloween;
    a[13] = r.unlockSanta;
    return a;
}

}  // namespace lh
