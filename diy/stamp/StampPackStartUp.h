#pragma once
// What start-up does to the downloaded sticker packs before any download starts: a pack folder
// that no record names (a download killed before it finished, at any step) is removed, and so is a
// record whose icon or sticker folder is gone (a delete killed halfway), and so are the part files
// (".part", ".part.info") a download of a recorded pack left in its folder when it was killed:
// every download starts afresh after a start. Afterwards the sticker
// panel's strip and the pack list's download states agree: a pack is downloaded exactly when it is
// recorded and its files are on disk. Main thread.
namespace stamp {

void tidyStampPacksAtStartUp();

}  // namespace stamp
