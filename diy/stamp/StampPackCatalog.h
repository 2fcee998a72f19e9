#pragma once
// The sticker packs the sticker panel offers, and what each shows: the built-in packs listed in the
// resource "StampItemList" (their stickers in the resource folder "<icon name>.bundle"), and the
// packs downloaded into Library/stamps (their titles from the download records, their stickers in
// "Package"). Folders are read when asked; files that are not pictures are left out. Main thread.
#include <memory>
#include <vector>

#include "diy/stamp/StampPackFolders.h"
#include "diy/stamp/TarnStampMainViewItem.h"
#include "platform/graphics/Image.h"

namespace stamp {

using PackList = std::vector<std::shared_ptr<TarnStampMainViewItem>>;

// The packs of "StampItemList", in its order; entries without a text "Topic" and "IconName" are left
// out. Empty when the list is missing or unreadable.
PackList builtInStampPacks();
// The downloaded packs: the recorded ones whose icon file (Library/stamps/*/Icon/*.png) is on disk,
// in path order, with their recorded titles. A folder without a record (a download that never
// finished) is not a pack.
PackList downloadedStampPacks();

// The pack's stickers in the order of their files, within the pack budget, each with a picture at
// most `maxPixelSide` pixels on its longer side for the grid (the sticker placed is read from its
// file).
std::vector<Sticker> stickersOfPack(const TarnStampMainViewItem& pack, int maxPixelSide);
// The pack's icon, or the null picture.
platform::Image iconOfPack(const TarnStampMainViewItem& pack);

}  // namespace stamp
